/*
 * Runs both halves in one call: the snapshot is taken from the game, then the JSON is written from
 * that snapshot alone.
 */
#include "presets/presets_document.h"

#include <optional>

#include "presets/presets_document_from.h"
#include "presets/read_presets_snapshot.h"

namespace presets {

const http::Response presets_not_loaded =
    http::error_response(503, "The game hasn't loaded your presets yet.");

http::Response presets_document(GameWrapper* game) {
  const std::optional<PresetsSnapshot> snapshot = read_presets_snapshot(game);
  // No snapshot means nothing to write, so the caller gets a copy of the shared 503 answer.
  if (!snapshot) return presets_not_loaded;
  return presets_document_from(*snapshot);
}

}  // namespace presets
