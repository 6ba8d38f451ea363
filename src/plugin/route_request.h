// The plugin's route table: the request handler the loopback server calls on its worker thread for
// every request that passed the Host and Origin rules. Game work goes to the game thread through
// on_game; nothing here touches a game object.
#pragma once

#include <memory>
#include <string_view>

#include "http/request.h"
#include "http/response.h"
#include "plugin/stop_signal.h"
#include "plugin/version.h"
#include "pluginsdk/game_wrapper.h"

namespace plugin {

// The body of GET /status: the plugin's identity and its integer version.
inline constexpr std::string_view status_document =
    "{\"plugin\":\"liverydock\",\"version\":" LIVERYDOCK_VERSION_TEXT "}";

// GET /status -> 200 status_document; GET /presets -> presets_document on the game thread;
// POST /import -> import_preset on a copy of the body, on the game thread; anything else -> 404
// {"error":"not found"}. Method and path are compared as whole, case-sensitive strings.
// Catches nothing: a throw goes to the request gate, which answers 500.
// `stop` is the plugin's stop signal: raising it ends a wait for the game thread at once (503).
// REQUIRES: the server's worker thread; `game` and `stop` are not empty.
[[nodiscard]] http::Response route_request(const std::shared_ptr<GameWrapper>& game,
                                           const std::shared_ptr<StopSignal>& stop,
                                           const http::Request& request);

}  // namespace plugin
