// The site's preset text, the body of POST /import: a name line, up to two color lines and 1 to 64
// item lines. The import job parses it on the game thread before it touches the game; the parser is
// pure and safe on any thread. A text is accepted whole or refused whole, with no detail.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace presets {

// One item line: "item TEAM SLOT PRODUCT PAINT TEAM_EDITION EDITION".
struct SitePresetItem {
  std::int32_t team = 0;          // 0..1: which loadout of the preset
  std::int32_t slot = 0;          // -1..63; -1 lets the game place an owned copy by its product
  std::int32_t product = 0;       // 0..999999; 0 clears the slot (its default goes back in)
  std::int32_t paint = 0;         // 0..999999; 0 for none
  std::int32_t team_edition = 0;  // 0..999999; 0 for none
  std::int32_t edition = 0;       // 0..999999; special edition, 0 for none
};

// One color line: "color TEAM PRIMARY ACCENT". The ids carry no meaning while `given` is false.
struct TeamColors {
  std::int32_t primary = 0;  // 0..255
  std::int32_t accent = 0;   // 0..255
  bool given = false;
};

// The parsed text. When `ok` is false the other fields carry no meaning.
struct SitePreset {
  std::string name;                    // 1..32 bytes, already cleaned
  std::vector<SitePresetItem> items;   // 1..64, in the order of the text
  std::array<TeamColors, 2> colors{};  // team 0's, team 1's
  bool ok = false;
};

inline constexpr std::size_t kSitePresetMaxItems = 64;
inline constexpr std::size_t kSitePresetMaxNameBytes = 32;

// Reads the whole text. Lines end in LF or CR LF; empty lines are skipped; the first non-empty line is
// the only name line; color and item lines follow in any order. `body` may hold any bytes, NUL
// included. Never throws except on allocation failure.
[[nodiscard]] SitePreset parse_site_preset(std::string_view body);

// The name as kept: each ill-formed UTF-8 sequence replaced by U+FFFD, bytes below 0x20 and 0x7F
// dropped, spaces trimmed from both ends, then cut to at most 32 bytes without splitting a UTF-8
// sequence (the cut may leave a trailing space). May be empty.
[[nodiscard]] std::string clean_preset_name(std::string_view raw);

// Reads one decimal field from the front of `line`: spaces skipped, an optional '-', one or more
// digits that fit a signed 32-bit integer, then the end of the line or a space. Stores the value in
// `out` and advances `line` past the digits. Returns false when the field is malformed, overflows or
// lies outside [min, max]; `line` and `out` are then unspecified.
[[nodiscard]] bool read_bounded_int(std::string_view& line, std::int32_t& out, std::int32_t min,
                                    std::int32_t max);

}  // namespace presets
