#include "plugin/route_request.h"

#include <memory>
#include <string>
#include <utility>

#include "presets/import_preset.h"
#include "presets/presets_document.h"

namespace plugin {

namespace {

// The game part of GET /presets: the whole document is made on the game thread; the worker part
// hands it over.
WorkerPart read_presets(GameWrapper* game) {
  auto document = std::make_shared<http::Response>(presets::presets_document(game));
  return [document] { return std::move(*document); };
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
