/*
 * Applies the wanted colors team by team: the getters' readings become the guard for the raw
 * write, and the same getters then confirm it. Both teams are tried even when the first fails, and
 * one word sums up the outcome.
 */
#include "presets/paint_colors.h"

#include <cstdint>

namespace presets {

CurrentPaint current_paint(LoadoutWrapper& loadout, std::int32_t team) {
  return CurrentPaint{team, loadout.GetPrimaryPaintColorId(), loadout.GetAccentPaintColorId(),
                      loadout.GetPrimaryFinishId(), loadout.GetAccentFinishId()};
}

namespace {

// One team's colors; true when the write went through and the game reads them back.
bool write_team_colors(LoadoutWrapper& loadout, std::int32_t team, const TeamColors& colors) {
  if (loadout.IsNull()) return false;
  // Read just before the write, because write_paint_colors refuses unless record 0 still holds
  // exactly these values.
  const CurrentPaint current = current_paint(loadout, team);
  // The parser holds color ids to 0..255.
  const auto primary = static_cast<std::uint8_t>(colors.primary);
  const auto accent = static_cast<std::uint8_t>(colors.accent);
  // The getters are asked again only after an accepted write; a mismatch there reports failure but
  // does not undo the bytes.
  return write_paint_colors(loadout.memory_address, current, primary, accent) &&
         loadout.GetPrimaryPaintColorId() == primary && loadout.GetAccentPaintColorId() == accent;
}

}  // namespace

std::string_view write_preset_colors(LoadoutSetData data, const std::array<TeamColors, 2>& colors) {
  std::string_view word = "none";
  for (std::int32_t team = 0; team < 2; ++team) {
    const TeamColors& wanted = colors[static_cast<std::size_t>(team)];
    if (!wanted.given) continue;
    if (!write_team_colors(team == 0 ? data.blue : data.orange, team, wanted)) {
      word = "skipped";
    } else if (word != "skipped") {
      // A failure sticks: blue skipped and orange set still gives "skipped".
      word = "set";
    }
  }
  return word;
}

}  // namespace presets
