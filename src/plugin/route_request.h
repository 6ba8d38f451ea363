// The plugin's route table: the request handler the loopback server calls on its worker thread for
// every request that passed the Host and Origin rules. Game work goes to the game thread through the
// bridge, and its pending answer back to the server; nothing here touches a game object.
#pragma once

#include <string_view>

#include "http/handler.h"
#include "http/request.h"
#include "http/response.h"
#include "plugin/facts.h"
#include "plugin/game_bridge.h"

namespace plugin {

// The body of GET /status: the plugin's identity and its integer version.
inline constexpr std::string_view status_document =
    "{\"plugin\":\"liverydock\",\"version\":" LIVERYDOCK_VERSION_TEXT "}";

// GET /status -> 200 status_document, at once; GET /presets -> the presets document, pending: a
// snapshot read on the game thread (joining a GET /presets still waiting to start), its JSON written
// on the worker; POST /import -> import_preset on a
// copy of the body, pending on the game thread; anything else -> 404 {"error":"not found"}. Method
// and path are compared as whole, case-sensitive strings.
// Catches nothing: a throw goes to the request gate, which answers 500.
// REQUIRES: the server's worker thread.
[[nodiscard]] http::Reply route_request(GameBridge& bridge, const http::Request& request);

}  // namespace plugin
