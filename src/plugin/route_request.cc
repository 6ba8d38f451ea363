#include "plugin/route_request.h"

#include <string>

#include "plugin/on_game.h"
#include "presets/import_preset.h"
#include "presets/presets_document.h"

namespace plugin {

http::Response route_request(const std::shared_ptr<GameWrapper>& game,
                             const std::shared_ptr<StopSignal>& stop, const http::Request& request) {
  if (request.method == "GET" && request.path == "/status") {
    return http::Response{200, std::string(status_document)};
  }
  if (request.method == "GET" && request.path == "/presets") {
    return on_game(game, stop, presets::presets_document);
  }
  if (request.method == "POST" && request.path == "/import") {
    // The job owns its copy of the body: it may run after this request is gone.
    return on_game(game, stop, [body = request.body](GameWrapper* game_thread_game) {
      return presets::import_preset(game_thread_game, body);
    });
  }
  return http::error_response(404, "not found");
}

}  // namespace plugin
