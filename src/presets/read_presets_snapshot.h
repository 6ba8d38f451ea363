// The game-thread half of the presets document: copies the presets, their loadouts and the owned
// copies' attributes into a PresetsSnapshot. Used by the route handler's game part and the console
// command.
#pragma once

#include <optional>

#include "bakkesmod/wrappers/GameWrapper.h"
#include "presets/presets_snapshot.h"

namespace presets {

// A copy of the user's saved presets and of the owned copies they may name, or nothing when the game
// gives a null inventory or null saved presets. Allocation failures propagate to the caller.
// REQUIRES: game thread; `game` is not null.
[[nodiscard]] std::optional<PresetsSnapshot> read_presets_snapshot(GameWrapper* game);

}  // namespace presets
