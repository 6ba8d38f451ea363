#include "plugin/liverydock_plugin.h"

#include <string>
#include <utility>
#include <vector>

#include "plugin/allowed_origins.h"
#include "plugin/route_request.h"
#include "plugin/write_presets_file.h"

Liverydock::~Liverydock() { server_.reset(); }

void Liverydock::onLoad() {
  // A server still held owns the port; the new one could not listen until it is gone.
  server_.reset();

  std::shared_ptr<GameWrapper> game = gameWrapper;
  http::Handler handler = [game](const http::Request& request) { return route_request(game, request); };
  server_ = std::make_unique<http::Server>(liverydock_port, allowed_origins, std::move(handler));

  const std::string& error = server_->error();
  if (error.empty()) {
    cvarManager->log("Liverydock: ready. Open " + std::string(companion_site_host) +
                     "/bakkesmod and press Connect.");
  } else {
    cvarManager->log("Liverydock: not listening: " + error);
  }

  cvarManager->registerNotifier(
      std::string(presets_command_name),
      [this](std::vector<std::string> /*words*/) { write_presets_file(gameWrapper.get(), *cvarManager); },
      std::string(presets_command_description), 0);
}

void Liverydock::onUnload() { server_.reset(); }
