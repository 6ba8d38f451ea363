#include "plugin/liverydock_plugin.h"

#include <string>
#include <utility>
#include <vector>

#include "plugin/allowed_origins.h"
#include "plugin/game_bridge.h"
#include "plugin/game_limit.h"
#include "plugin/layout_check_command.h"
#include "plugin/route_request.h"
#include "plugin/status_line.h"
#include "plugin/write_presets_file.h"

namespace plugin {

Liverydock::~Liverydock() { stop_server(); }

void Liverydock::stop_server() {
  // First the signal: from then on no task posted for a request starts, so none touches the game
  // after the unload; requests parked for the game are answered 503 as the server stops.
  if (stop_) raise_stop(*stop_);
  server_.reset();
}

void Liverydock::onLoad() {
  // A server still held owns the port; the new one could not listen until it is gone.
  stop_server();

  stop_ = std::make_shared<StopSignal>();
  // The bridge is the worker's alone: only the handler, called one request at a time, uses it. Its
  // limit is the game's kGameTimeLimit unless the development host asked for a shorter one for its tests.
  auto bridge = std::make_shared<GameBridge>(gameWrapper, stop_, game_limit_from_environment());
  http::Handler handler = [bridge](const http::Request& request) { return route_request(*bridge, request); };
  server_ = std::make_unique<http::Server>(liverydock_port, allowed_origins, std::move(handler));

  const std::string& error = server_->error();
  if (error.empty()) {
    cvarManager->log("Liverydock: ready. Open " + std::string(companion_site_host) +
                     "/bakkesmod and press Connect.");
  } else {
    cvarManager->log("Liverydock: " + listening_state(server_.get()));
  }

  cvarManager->registerNotifier(
      std::string(presets_command_name),
      [this](const std::vector<std::string>& /*words*/) {
        write_presets_file(gameWrapper.get(), *cvarManager);
      },
      std::string(presets_command_description), 0);
  // Nothing is logged per request; this line is what a player can read, and paste into a report.
  cvarManager->registerNotifier(
      std::string(status_command_name),
      [this](const std::vector<std::string>& /*words*/) {
        cvarManager->log(status_line(status_facts(server_.get())));
      },
      std::string(status_command_description), 0);
  // What a game update may have moved under the plugin; a player runs it when colors stop importing.
  cvarManager->registerNotifier(
      std::string(check_command_name),
      [this](const std::vector<std::string>& /*words*/) {
        log_layout_check(gameWrapper.get(), *cvarManager);
      },
      std::string(check_command_description), 0);
}

void Liverydock::onUnload() { stop_server(); }

}  // namespace plugin
