// Reads a presets document (the plugin's GET /presets answer, as a player's presets.json holds it) into
// a new simulated game whose presets document is that same text, so a site developer can open a
// player's file in the development host. What the document does not tell gets a stated default, named
// in GarageLoad::assumed. A document the plugin could not have written is refused as a whole with a
// message naming the place, and no game is made. Called by load_garage_text; any thread.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "pluginsdk/sim/garage.h"

namespace sim {

// Whether `root` is to be read as a presets document: an object whose `presets` array holds an object
// with the key `equipped`. No garage file that loads has that shape (a garage preset has no such key).
[[nodiscard]] bool is_presets_document(const nlohmann::json& root);

// The game the document `root` describes, or the one-line reason it was refused. `label` names the
// source in messages.
[[nodiscard]] GarageLoad load_presets_document(const nlohmann::json& root, std::string_view label);

}  // namespace sim
