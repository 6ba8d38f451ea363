// The presets document: every saved preset with its name, whether it is equipped, and both teams'
// loadout documents. A game-thread job (read_presets_snapshot then presets_document_from, in one go):
// the console command calls it directly on the game thread.
#pragma once

#include "bakkesmod/wrappers/GameWrapper.h"
#include "http/response.h"

namespace presets {

// 503 {"error":"The game hasn't loaded your presets yet."}: the answer while the inventory or the
// saved presets are not available. Read-only; callers return a copy.
extern const http::Response presets_not_loaded;

// Status 200 with the presets document as body, or a copy of presets_not_loaded when the game gives a
// null inventory or null saved presets. The same bytes as presets_document_from of the snapshot read
// now. Allocation failures propagate to the caller.
// REQUIRES: game thread; `game` is not null.
[[nodiscard]] http::Response presets_document(GameWrapper* game);

}  // namespace presets
