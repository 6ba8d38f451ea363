// The game-thread job behind POST /import: reads the site's preset text, adds a preset to the game,
// names it, equips the requested items the user can use, writes the paint colors, checks what the
// game holds afterwards, moves the preset to the top, equips it and reports each item's fate.
#pragma once

#include <string_view>

#include "bakkesmod/wrappers/GameWrapper.h"
#include "http/response.h"

namespace presets {

// 200 with the import report {"name":..,"colors":..,"items":[..]} once a preset was added, whatever
// became of its items; 400 for a refused text (the game untouched); a copy of presets_not_loaded (503)
// when the game gives no inventory or no saved presets; 409 when the game added no preset. Allocation
// failures propagate to the caller (the bridge answers 500); a preset already added stays.
// REQUIRES: game thread; `game` is not null.
[[nodiscard]] http::Response import_preset(GameWrapper* game, std::string_view body);

}  // namespace presets
