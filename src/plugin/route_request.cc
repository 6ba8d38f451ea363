#include "plugin/route_request.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "presets/import_preset.h"
#include "presets/presets_document.h"
#include "presets/presets_document_from.h"
#include "presets/read_presets_snapshot.h"

namespace plugin {

namespace {

// The game part of GET /presets copies what the document needs out of the game; the worker part
// writes the JSON from that copy, off the game thread.
WorkerPart read_presets(GameWrapper* game) {
  std::optional<presets::PresetsSnapshot> snapshot = presets::read_presets_snapshot(game);
  if (!snapshot) return [] { return presets::presets_not_loaded; };
  auto shared = std::make_shared<const presets::PresetsSnapshot>(std::move(*snapshot));
  return [shared] { return presets::presets_document_from(*shared); };
}

}  // namespace

http::Reply route_request(GameBridge& bridge, const http::Request& request) {
  if (request.method == "GET" && request.path == "/status") {
    return http::Response{200, std::string(status_document)};
  }
  if (request.method == "GET" && request.path == "/presets") {
    return bridge.post_shared(read_presets);
  }
  if (request.method == "POST" && request.path == "/import") {
    // The job owns its copy of the body: it may run after this request is gone.
    return bridge.post([body = request.body](GameWrapper* game_thread_game) -> WorkerPart {
      auto report = std::make_shared<http::Response>(presets::import_preset(game_thread_game, body));
      return [report] { return std::move(*report); };
    });
  }
  return http::error_response(404, "not found");
}

}  // namespace plugin
