#include "plugin/liverydock_plugin.h"

#include <string>
#include <utility>
#include <vector>

#include "plugin/allowed_origins.h"
#include "plugin/route_request.h"
#include "plugin/status_line.h"
#include "plugin/write_presets_file.h"

namespace plugin {

Liverydock::~Liverydock() { stop_server(); }

void Liverydock::stop_server() {
  // First the signal: the worker may be waiting for the game thread, which is this very thread when
  // the host unloads the plugin; without it the join below would wait out the bridge's time limit.
  if (stop_) raise_stop(*stop_);
  server_.reset();
}

void Liverydock::onLoad() {
  // A server still held owns the port; the new one could not listen until it is gone.
  stop_server();

  std::shared_ptr<GameWrapper> game = gameWrapper;
  stop_ = std::make_shared<StopSignal>();
  http::Handler handler = [game, stop = stop_](const http::Request& request) {
    return route_request(game, stop, request);
  };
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
}

void Liverydock::onUnload() { stop_server(); }

}  // namespace plugin
