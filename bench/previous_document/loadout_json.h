// The previous builder's loadout document, kept unchanged so tests and benchmarks can compare the
// plugin's presets document with it: one team's loadout as a compact JSON object, or null when the
// loadout has no game object, written straight from the game. Game thread only.
#pragma once

#include <string>

#include "bakkesmod/wrappers/items/LoadoutSaveWrapper.h"
#include "bakkesmod/wrappers/items/LoadoutSetWrapper.h"
#include "bakkesmod/wrappers/items/LoadoutWrapper.h"
#include "previous_document/owned_product_index.h"

namespace presets {

// The loadout document of `loadout`, with each item's attributes looked up in `index` by the slot's
// instance id (a miss gives zeros and no types).
// REQUIRES: game thread.
[[nodiscard]] std::string loadout_json(const OwnedProductIndex& index, LoadoutWrapper loadout);

// Appends loadout_json(index, loadout) to `out` without a temporary string.
void append_loadout_json(std::string& out, const OwnedProductIndex& index, LoadoutWrapper loadout);

}  // namespace presets
