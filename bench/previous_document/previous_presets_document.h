// The presets document as the plugin built it before the game-thread read and the text writing were
// split: the whole document on the game thread, straight from the game. Kept unchanged as the
// reference that tests compare the plugin's document with byte for byte, and as the benchmarks' peer.
#pragma once

#include "bakkesmod/wrappers/GameWrapper.h"
#include "http/response.h"

namespace presets {

// Status 200 with the presets document as body, or a copy of presets_not_loaded when the game gives a
// null inventory or null saved presets.
// REQUIRES: game thread; `game` is not null.
[[nodiscard]] http::Response previous_presets_document(GameWrapper* game);

}  // namespace presets
