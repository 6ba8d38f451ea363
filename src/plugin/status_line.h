// The liverydock_status console command's one line: whether the server listens (and why not), its
// port, the companion site this build allows, the version, and the requests refused since the plugin
// was loaded. Built on the game thread, where the host runs console commands.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "http/refusal_counts.h"
#include "http/server.h"

namespace plugin {

inline constexpr std::string_view status_command_name = "liverydock_status";
inline constexpr std::string_view status_command_description =
    "Prints whether Liverydock listens, its port, the site it allows, its version and the requests it "
    "refused since it was loaded";

// The line, with each {name} replaced by its field of StatusFacts.
inline constexpr std::string_view status_line_format =
    "Liverydock: {state}; port {port}; site {site}; version {version}; refused since load: host {host}, "
    "origin {origin}, too large {too_large}, timed out {timed_out}, let go {let_go}";

struct StatusFacts {
  std::string state;  // "listening", or "not listening: " and the reason, as the load line says it
  std::uint16_t port = 0;
  std::string_view site;     // the companion site's host name, without scheme
  std::string_view version;  // the plugin's version text
  http::RefusalTotals refused;
};

// status_line_format filled in with `facts`.
[[nodiscard]] std::string status_line(const StatusFacts& facts);

// "listening" when `server` listens, "not listening: <its error>" when it does not, and
// "not listening: the plugin is unloaded" when there is none.
[[nodiscard]] std::string listening_state(const http::Server* server);

// The facts of the running plugin: its server (null after unload: counts are then 0), its port,
// site and version. Counts are the server's, so each load starts from zero.
[[nodiscard]] StatusFacts status_facts(const http::Server* server);

}  // namespace plugin
