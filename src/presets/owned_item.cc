/*
 * Scans the owned copies once for the best match, then weighs that copy against the unlocked
 * product in a fixed order of returns.
 */
#include "presets/owned_item.h"

#include <cstddef>

namespace presets {

OwnedItemPick pick_owned_item(const std::vector<OwnedItem>& owned, const SitePresetItem& item,
                              bool unlocked_allowed) {
  int best = -1;
  int best_score = -1;
  for (std::size_t i = 0; i < owned.size(); ++i) {
    const OwnedItem& copy = owned[i];
    if (copy.product != item.product || copy.edition != item.edition) continue;
    const int score = (copy.paint == item.paint ? 2 : 0) + (copy.team_edition == item.team_edition ? 1 : 0);
    // Strictly greater keeps the earliest of equal copies; starting from -1 lets a copy that
    // scores 0 still count as found.
    if (score > best_score) {
      best = static_cast<int>(i);
      best_score = score;
    }
  }
  const bool plain_request = item.paint == 0 && item.team_edition == 0;
  if (best >= 0 && best_score == 3) return {best, false};
  // Reached only without an exact copy: a plain request whose best copy is painted (score 1) takes
  // the unlocked product, not that copy.
  if (unlocked_allowed && plain_request) return {-1, true};
  if (best >= 0) return {best, false};
  if (unlocked_allowed) return {-1, true};
  return {};
}

}  // namespace presets
