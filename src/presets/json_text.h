// The text routines the JSON writers share: escaping game bytes for a JSON string, and decimal and
// hexadecimal numbers. Used by the loadout and presets documents, the paint block and the import
// report. Pure and safe on any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace presets {

// The body of a JSON string holding `bytes` (no enclosing quotes). '"' and '\' get a backslash, every
// byte below 0x20 becomes \u00xx (lower-case hex, no short escapes), every other byte (DEL, well-formed
// UTF-8) is copied unchanged, and each ill-formed UTF-8 sequence becomes one U+FFFD, so the result is
// always valid UTF-8. A zero byte inside the view is an ordinary byte.
[[nodiscard]] std::string json_escape(std::string_view bytes);

// Appends json_escape(bytes) to `out`; the writers use it to avoid a temporary string.
void append_json_escaped(std::string& out, std::string_view bytes);

// Appends `value` in decimal: a minus sign when negative, no plus sign, no leading zeros.
void append_decimal(std::string& out, std::int32_t value);

// The two lower-case hexadecimal digits of every byte value, high nibble first: "000102...ff".
inline constexpr std::array<char, 512> kHexPairs = [] {
  constexpr char kDigits[] = "0123456789abcdef";
  std::array<char, 512> pairs{};
  for (std::size_t b = 0; b < 256; ++b) {
    pairs[2 * b] = kDigits[b >> 4];
    pairs[2 * b + 1] = kDigits[b & 0x0F];
  }
  return pairs;
}();

// The two hexadecimal digits of `byte` (not terminated).
[[nodiscard]] inline const char* hex_pair(unsigned char byte) { return &kHexPairs[2 * std::size_t{byte}]; }

// Writes `value` in lower-case hexadecimal, no prefix, no leading zeros (zero is "0"), from `at`, which
// has room for 16 characters. Returns the end of what it wrote. Inline: the loadout writer calls it
// twice per item. Two digits per byte from the lowest byte up, then the leading zero of the top byte
// dropped (zero itself keeps one digit): a table lookup per byte instead of a division per digit.
inline char* write_hex(char* at, std::uint64_t value) {
  char digits[16];
  char* first = digits + sizeof digits;
  do {
    first -= 2;
    std::memcpy(first, hex_pair(static_cast<unsigned char>(value & 0xFF)), 2);
    value >>= 8;
  } while (value != 0);
  if (first[0] == '0' && first + 1 != digits + sizeof digits) ++first;
  const auto size = static_cast<std::size_t>(digits + sizeof digits - first);
  std::memcpy(at, first, size);
  return at + size;
}

}  // namespace presets
