// UTF-8 checking for the text the plugin writes: the JSON writer and the import's name cleaning
// replace every ill-formed sequence with U+FFFD, so every document is valid UTF-8 JSON. Pure; safe on
// any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace presets {

// U+FFFD REPLACEMENT CHARACTER in UTF-8.
inline constexpr std::string_view utf8_replacement = "\xEF\xBF\xBD";

// The sequence at the front of `bytes`: `length` bytes that are one well-formed UTF-8 character when
// `valid`, or else the maximal ill-formed prefix (at least one byte) that one U+FFFD replaces, as
// Unicode recommends (an overlong form, a surrogate, a code point above U+10FFFF, a stray continuation
// byte or a cut-off sequence). REQUIRES: `bytes` is not empty.
struct Utf8Sequence {
  std::size_t length = 0;
  bool valid = false;
};
[[nodiscard]] Utf8Sequence next_utf8_sequence(std::string_view bytes);

// Appends `bytes` to `out` with every ill-formed sequence replaced by U+FFFD; well-formed text is
// copied byte for byte.
void append_valid_utf8(std::string& out, std::string_view bytes);

}  // namespace presets
