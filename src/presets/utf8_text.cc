#include "presets/utf8_text.h"

namespace presets {

namespace {

bool in_range(unsigned char b, unsigned char low, unsigned char high) { return b >= low && b <= high; }

}  // namespace

Utf8Sequence next_utf8_sequence(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return {1, true};
  // The well-formed byte sequences (Unicode, table 3-7): the lead byte fixes the length and the range
  // of the second byte; every later byte is 80..BF.
  std::size_t length = 0;
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
  if (in_range(lead, 0xC2, 0xDF)) {
    length = 2;
  } else if (in_range(lead, 0xE0, 0xEF)) {
    length = 3;
    if (lead == 0xE0) second_low = 0xA0;   // no overlong forms
    if (lead == 0xED) second_high = 0x9F;  // no surrogates
  } else if (in_range(lead, 0xF0, 0xF4)) {
    length = 4;
    if (lead == 0xF0) second_low = 0x90;   // no overlong forms
    if (lead == 0xF4) second_high = 0x8F;  // nothing above U+10FFFF
  } else {
    return {1, false};  // 80..C1 and F5..FF never begin a character
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) return {i, false};
    const auto b = static_cast<unsigned char>(bytes[i]);
    const bool fits = i == 1 ? in_range(b, second_low, second_high) : in_range(b, 0x80, 0xBF);
    if (!fits) return {i, false};
  }
  return {length, true};
}

void append_valid_utf8(std::string& out, std::string_view bytes) {
  std::size_t run = 0;  // start of the bytes not yet appended
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      ++at;
      continue;
    }
    const Utf8Sequence sequence = next_utf8_sequence(bytes.substr(at));
    if (!sequence.valid) {
      out.append(bytes.data() + run, at - run);
      out.append(utf8_replacement);
      run = at + sequence.length;
    }
    at += sequence.length;
  }
  out.append(bytes.data() + run, bytes.size() - run);
}

}  // namespace presets
