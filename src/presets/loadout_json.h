// The loadout document: one team's loadout of a preset as a compact JSON object (equipped items with
// their instance and attributes, colors, finishes, the raw paint block), or null when the loadout has
// no game object. Written by the presets document for each team. Game thread only.
#pragma once

#include <string>

#include "pluginsdk/loadout_wrappers.h"
#include "presets/owned_product_index.h"

namespace presets {

// The loadout document of `loadout`, with each item's attributes looked up in `index` by the slot's
// instance id (a miss gives zeros and no types).
// REQUIRES: game thread.
[[nodiscard]] std::string loadout_json(const OwnedProductIndex& index, LoadoutWrapper loadout);

// Appends loadout_json(index, loadout) to `out` without a temporary string.
void append_loadout_json(std::string& out, const OwnedProductIndex& index, LoadoutWrapper loadout);

}  // namespace presets
