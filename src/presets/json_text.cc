#include "presets/json_text.h"

#include <array>
#include <charconv>

#include "presets/utf8_text.h"

namespace presets {

namespace {

// The bytes that cannot stand for themselves inside a JSON string (RFC 8259 section 7): the quote, the
// backslash and the control bytes 0x00 to 0x1F; and the bytes from 0x80 up, which are copied only as
// part of a well-formed UTF-8 sequence (RFC 8259 section 8.1: JSON text is UTF-8).
constexpr std::array<bool, 256> make_escape_table() {
  std::array<bool, 256> table{};
  for (std::size_t b = 0; b < 0x20; ++b) table[b] = true;
  for (std::size_t b = 0x80; b < 0x100; ++b) table[b] = true;
  table['"'] = true;
  table['\\'] = true;
  return table;
}
constexpr std::array<bool, 256> kNeedsEscape = make_escape_table();

// The first byte in [at, end) that needs an escape, or `end`.
const char* find_escape(const char* at, const char* end) {
  while (at != end && !kNeedsEscape[static_cast<unsigned char>(*at)]) ++at;
  return at;
}

}  // namespace

void append_json_escaped(std::string& out, std::string_view bytes) {
  const char* run = bytes.data();
  const char* const end = bytes.data() + bytes.size();
  for (;;) {
    // Bytes that need no escape are copied as one run.
    const char* const at = find_escape(run, end);
    out.append(run, static_cast<std::size_t>(at - run));
    if (at == end) return;
    const auto b = static_cast<unsigned char>(*at);
    if (b >= 0x80) {
      // A well-formed character is copied as it is; an ill-formed sequence becomes one U+FFFD.
      const Utf8Sequence sequence =
          next_utf8_sequence(std::string_view(at, static_cast<std::size_t>(end - at)));
      if (sequence.valid) {
        out.append(at, sequence.length);
      } else {
        out.append(utf8_replacement);
      }
      run = at + sequence.length;
      continue;
    }
    if (b == '"' || b == '\\') {
      const char escape[2] = {'\\', static_cast<char>(b)};
      out.append(escape, sizeof escape);
    } else {
      // Every control byte takes the \u form, even those with a short escape such as \n.
      const char escape[6] = {'\\', 'u', '0', '0', hex_pair(b)[0], hex_pair(b)[1]};
      out.append(escape, sizeof escape);
    }
    run = at + 1;
  }
}

std::string json_escape(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  append_json_escaped(out, bytes);
  return out;
}

void append_decimal(std::string& out, std::int32_t value) {
  char text[12];  // "-2147483648" is 11 characters
  const auto result = std::to_chars(text, text + sizeof text, value);
  out.append(text, static_cast<std::size_t>(result.ptr - text));
}

}  // namespace presets
