#include "presets/site_preset.h"

#include <charconv>
#include <system_error>

#include "presets/utf8_text.h"

namespace presets {

namespace {

constexpr std::string_view kNameKeyword = "name ";
constexpr std::string_view kColorKeyword = "color ";
constexpr std::string_view kItemKeyword = "item ";

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// Splits off the next line at LF (the only separator) and drops one CR at its end.
std::string_view cut_line(std::string_view& rest) {
  std::string_view line;
  const std::size_t lf = rest.find('\n');
  if (lf == std::string_view::npos) {
    line = rest;
    rest = {};
  } else {
    line = rest.substr(0, lf);
    rest.remove_prefix(lf + 1);
  }
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// "TEAM PRIMARY ACCENT" with nothing after the last field.
bool read_color_line(std::string_view fields, SitePreset& preset) {
  std::int32_t team = 0;
  std::int32_t primary = 0;
  std::int32_t accent = 0;
  if (!read_bounded_int(fields, team, 0, 1) || !read_bounded_int(fields, primary, 0, 255) ||
      !read_bounded_int(fields, accent, 0, 255) || !fields.empty()) {
    return false;
  }
  preset.colors[static_cast<std::size_t>(team)] = TeamColors{primary, accent, true};
  return true;
}

// "TEAM SLOT PRODUCT PAINT TEAM_EDITION EDITION" with nothing after the last field.
bool read_item_line(std::string_view fields, SitePreset& preset) {
  if (preset.items.size() >= kSitePresetMaxItems) return false;
  constexpr std::int32_t kIdMax = 999999;
  SitePresetItem item;
  if (!read_bounded_int(fields, item.team, 0, 1) || !read_bounded_int(fields, item.slot, -1, 63) ||
      !read_bounded_int(fields, item.product, 0, kIdMax) ||
      !read_bounded_int(fields, item.paint, 0, kIdMax) ||
      !read_bounded_int(fields, item.team_edition, 0, kIdMax) ||
      !read_bounded_int(fields, item.edition, 0, kIdMax) || !fields.empty()) {
    return false;
  }
  // Clearing puts the slot's default back, so it needs a slot.
  if (item.product == 0 && item.slot == -1) return false;
  preset.items.push_back(item);
  return true;
}

}  // namespace

bool read_bounded_int(std::string_view& line, std::int32_t& out, std::int32_t min, std::int32_t max) {
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  // from_chars takes an optional '-' (no '+'), then digits, and reports a value beyond 32 bits.
  const char* const end = line.data() + line.size();
  const auto [stop, error] = std::from_chars(line.data(), end, out);
  if (error != std::errc() || out < min || out > max) return false;
  line.remove_prefix(static_cast<std::size_t>(stop - line.data()));
  return line.empty() || line.front() == ' ';
}

std::string clean_preset_name(std::string_view raw) {
  // Ill-formed UTF-8 first becomes U+FFFD, as the JSON writer does, so the name the game keeps is
  // the name every document shows; dropping ASCII bytes afterwards keeps it well-formed.
  std::string valid;
  append_valid_utf8(valid, raw);
  std::string name;
  name.reserve(valid.size());
  for (const char c : valid) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b != 0x7F) name.push_back(c);
  }
  const std::size_t first = name.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  name.erase(0, first);
  name.erase(name.find_last_not_of(' ') + 1);
  if (name.size() > kSitePresetMaxNameBytes) {
    // Never split a UTF-8 sequence: move the cut back while the first byte cut off is 10xxxxxx.
    std::size_t cut = kSitePresetMaxNameBytes;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  return name;
}

SitePreset parse_site_preset(std::string_view body) {
  SitePreset preset;
  if (body.empty()) return preset;
  bool name_seen = false;
  std::string_view rest = body;
  while (!rest.empty()) {
    const std::string_view line = cut_line(rest);
    if (line.empty()) continue;
    bool line_ok = false;
    if (!name_seen) {
      // The first non-empty line is the name line, and the only one.
      if (starts_with(line, kNameKeyword)) {
        preset.name = clean_preset_name(line.substr(kNameKeyword.size()));
        name_seen = true;
        line_ok = true;
      }
    } else if (starts_with(line, kColorKeyword)) {
      line_ok = read_color_line(line.substr(kColorKeyword.size()), preset);
    } else if (starts_with(line, kItemKeyword)) {
      line_ok = read_item_line(line.substr(kItemKeyword.size()), preset);
    }
    if (!line_ok) return SitePreset{};
  }
  if (preset.name.empty() || preset.items.empty()) return SitePreset{};
  preset.ok = true;
  return preset;
}

}  // namespace presets
