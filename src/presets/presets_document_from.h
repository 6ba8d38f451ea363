// The worker half of the presets document: writes the JSON text from a PresetsSnapshot, off the game
// thread. Used by the route handler's worker part and the console command.
#pragma once

#include "http/response.h"
#include "presets/presets_snapshot.h"

namespace presets {

// Status 200 with the presets document of `snapshot` as body: the same bytes that the game state it
// was read from gives. Any thread; reads nothing but the snapshot. Allocation failures propagate.
[[nodiscard]] http::Response presets_document_from(const PresetsSnapshot& snapshot);

}  // namespace presets
