// One owned copy of a product as the plugin keeps it (the presets document's index and the import
// both use this record), and the import's choice between the owned copies and the plain unlocked
// product for one requested item. Pure; the import job calls it on the game thread.
#pragma once

#include <cstdint>
#include <vector>

#include "bakkesmod/wrappers/wrapperstructs.h"
#include "presets/site_preset.h"

namespace presets {

// One owned copy: its product, the ids its attributes give (0 where it has no such attribute) and its
// instance id.
struct OwnedItem {
  std::int32_t product = 0;
  std::int32_t paint = 0;
  std::int32_t team_edition = 0;
  std::int32_t edition = 0;
  ProductInstanceID id{};
};

// The outcome of pick_owned_item: an owned copy (`index` >= 0), the unlocked product
// (`use_unlocked`), or neither (index -1, use_unlocked false). Never both.
struct OwnedItemPick {
  int index = -1;
  bool use_unlocked = false;
};

// Candidates are the copies of `item.product` with exactly `item.edition`; each scores 2 for the same
// paint and 1 for the same team edition, the earliest best one winning ties. An exact copy wins; then
// a plain request (paint and team edition 0) takes the unlocked product when `unlocked_allowed`; then
// the best copy with another paint; then the unlocked product when allowed; else nothing.
[[nodiscard]] OwnedItemPick pick_owned_item(const std::vector<OwnedItem>& owned, const SitePresetItem& item,
                                            bool unlocked_allowed);

}  // namespace presets
