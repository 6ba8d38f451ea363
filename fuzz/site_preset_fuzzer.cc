// Fuzzes the site's preset text. Properties: a refused text never throws; an accepted text is within
// every bound, and written back out in canonical form it parses to the same preset. The one exception
// is a name whose 32-byte cut laid bare a trailing space: the second parse trims it, so names are
// compared without trailing spaces, and the canonical form of the second parse is a fixed point.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "presets/site_preset.h"

namespace {

std::string canonical_text(const presets::SitePreset& preset) {
  std::string text = "name " + preset.name + "\n";
  for (std::size_t team = 0; team < 2; ++team) {
    const presets::TeamColors& c = preset.colors[team];
    if (c.given) {
      text += "color " + std::to_string(team) + ' ' + std::to_string(c.primary) + ' ' +
              std::to_string(c.accent) + '\n';
    }
  }
  for (const presets::SitePresetItem& i : preset.items) {
    text += "item " + std::to_string(i.team) + ' ' + std::to_string(i.slot) + ' ' +
            std::to_string(i.product) + ' ' + std::to_string(i.paint) + ' ' + std::to_string(i.team_edition) +
            ' ' + std::to_string(i.edition) + '\n';
  }
  return text;
}

bool in_range(std::int32_t value, std::int32_t min, std::int32_t max) { return value >= min && value <= max; }

void check_within_bounds(const presets::SitePreset& preset) {
  FUZZ_CHECK(!preset.name.empty() && preset.name.size() <= 32);
  FUZZ_CHECK(preset.name.front() != ' ');
  for (const char c : preset.name) {
    const auto b = static_cast<unsigned char>(c);
    FUZZ_CHECK(b >= 0x20 && b != 0x7F);  // no control byte in the name
  }
  FUZZ_CHECK(!preset.items.empty() && preset.items.size() <= 64);
  for (const presets::SitePresetItem& i : preset.items) {
    FUZZ_CHECK(in_range(i.team, 0, 1) && in_range(i.slot, -1, 63));
    FUZZ_CHECK(in_range(i.product, 0, 999999) && in_range(i.paint, 0, 999999) &&
               in_range(i.team_edition, 0, 999999) && in_range(i.edition, 0, 999999));
    FUZZ_CHECK(i.product != 0 || i.slot >= 0);  // clearing names a slot
  }
  for (const presets::TeamColors& c : preset.colors) {
    FUZZ_CHECK(!c.given ||
               (in_range(c.primary, 0, 255) && in_range(c.accent, 0, 255)));  // color ids in range
  }
}

bool same_items_and_colors(const presets::SitePreset& a, const presets::SitePreset& b) {
  if (a.items.size() != b.items.size()) return false;
  for (std::size_t k = 0; k < a.items.size(); ++k) {
    const presets::SitePresetItem& x = a.items[k];
    const presets::SitePresetItem& y = b.items[k];
    if (x.team != y.team || x.slot != y.slot || x.product != y.product || x.paint != y.paint ||
        x.team_edition != y.team_edition || x.edition != y.edition) {
      return false;
    }
  }
  for (std::size_t team = 0; team < 2; ++team) {
    const presets::TeamColors& x = a.colors[team];
    const presets::TeamColors& y = b.colors[team];
    if (x.given != y.given) return false;
    if (x.given && (x.primary != y.primary || x.accent != y.accent)) return false;
  }
  return true;
}

std::string_view without_trailing_spaces(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const presets::SitePreset first = presets::parse_site_preset(text);
  if (!first.ok) return 0;
  check_within_bounds(first);

  const presets::SitePreset second = presets::parse_site_preset(canonical_text(first));
  FUZZ_CHECK(second.ok);                             // the canonical form of an accepted text is accepted too
  FUZZ_CHECK(same_items_and_colors(first, second));  // the canonical form keeps items and colors
  FUZZ_CHECK(second.name == without_trailing_spaces(first.name));  // the canonical form keeps the name

  const presets::SitePreset third = presets::parse_site_preset(canonical_text(second));
  // The canonical form is a fixed point.
  FUZZ_CHECK(third.ok && same_items_and_colors(second, third) && third.name == second.name);
  return 0;
}
