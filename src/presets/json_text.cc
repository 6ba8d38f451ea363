#include "presets/json_text.h"

#include <charconv>

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Offsets of the paint block inside a game loadout object: three 16-byte paint records.
constexpr std::uintptr_t kPaintBlockOffset = 144;
constexpr std::size_t kPaintBlockSize = 48;

}  // namespace

void append_json_escaped(std::string& out, std::string_view bytes) {
  // Bytes that need no escape are copied in runs rather than one by one.
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b >= 0x20 && b != '"' && b != '\\') continue;
    out.append(bytes.data() + run_start, i - run_start);
    if (b == '"' || b == '\\') {
      out += '\\';
      out += static_cast<char>(b);
    } else {
      // RFC 8259 section 7: control characters must be escaped; the \u form serves them all.
      const char escape[6] = {'\\', 'u', '0', '0', kHexDigits[b >> 4], kHexDigits[b & 0x0F]};
      out.append(escape, sizeof escape);
    }
    run_start = i + 1;
  }
  out.append(bytes.data() + run_start, bytes.size() - run_start);
}

std::string json_escape(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  append_json_escaped(out, bytes);
  return out;
}

void append_paint_block_hex(std::string& out, std::uint64_t loadout_address) {
  const auto* block =
      reinterpret_cast<const unsigned char*>(static_cast<std::uintptr_t>(loadout_address) + kPaintBlockOffset);
  char text[kPaintBlockSize * 2];
  for (std::size_t i = 0; i < kPaintBlockSize; ++i) {
    text[2 * i] = kHexDigits[block[i] >> 4];
    text[2 * i + 1] = kHexDigits[block[i] & 0x0F];
  }
  out.append(text, sizeof text);
}

std::string paint_block_hex(std::uint64_t loadout_address) {
  std::string out;
  out.reserve(kPaintBlockSize * 2);
  append_paint_block_hex(out, loadout_address);
  return out;
}

void append_decimal(std::string& out, std::int32_t value) {
  char text[12];  // "-2147483648" is 11 characters
  const auto result = std::to_chars(text, text + sizeof text, value);
  out.append(text, result.ptr);
}

void append_hex(std::string& out, std::uint64_t value) {
  char text[16];
  const auto result = std::to_chars(text, text + sizeof text, value, 16);
  out.append(text, result.ptr);
}
