// The plugin class the host loads: onLoad starts the loopback server around the route table and
// registers the console commands; onUnload (and destruction) stops the server. The host calls
// onLoad, onUnload and the destructor on its game thread, one at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "bakkesmod/plugin/bakkesmodplugin.h"
#include "http/server.h"
#include "plugin/facts.h"
#include "plugin/stop_signal.h"

namespace plugin {

// The loopback port the companion site calls; fixed at build time.
inline constexpr std::uint16_t liverydock_port = facts::port;

inline constexpr std::string_view presets_command_name = "liverydock_presets";
inline constexpr std::string_view presets_command_description =
    "Writes your presets, as the site reads them, to liverydock\\presets.json in BakkesMod's data folder";

class Liverydock final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  Liverydock() = default;
  // Stops and frees a server still held, as onUnload does.
  ~Liverydock();
  Liverydock(const Liverydock&) = delete;
  Liverydock& operator=(const Liverydock&) = delete;

  // Stops a server still held (its port must be free for the new one), builds the server on
  // liverydock_port with the game limit of game_limit_from_environment (kGameTimeLimit unless the
  // development host set a shorter one), logs the ready line or "Liverydock: not listening: <error>", then
  // registers liverydock_presets, liverydock_status and liverydock_check. A server that does not listen is
  // not fatal. A throw from the server's thread start leaves this function before anything is logged or
  // registered. REQUIRES: cvarManager and gameWrapper are filled.
  void onLoad() override;
  // Raises the stop signal, then stops and frees the server, if any: a request parked for the game
  // thread is answered 503 at once and its task withdrawn (or closed, if its task has started), so
  // this returns promptly. The command stays.
  void onUnload() override;

  // The server held, or null before onLoad and after onUnload.
  [[nodiscard]] const http::Server* server() const { return server_.get(); }

 private:
  // Raises stop_ and frees server_ (joining its worker). Safe when neither is held.
  void stop_server();

  std::unique_ptr<http::Server> server_;
  // The signal the current server's requests wait on; a fresh one for every server.
  std::shared_ptr<StopSignal> stop_;
};

}  // namespace plugin
