#include "plugin/status_line.h"

#include "plugin/allowed_origins.h"
#include "plugin/facts.h"
#include "plugin/liverydock_plugin.h"

namespace plugin {

std::string status_line(const StatusFacts& facts) {
  const auto field = [&facts](std::string_view name) -> std::string {
    if (name == "state") return facts.state;
    if (name == "port") return std::to_string(facts.port);
    if (name == "site") return std::string(facts.site);
    if (name == "version") return std::string(facts.version);
    if (name == "host") return std::to_string(facts.refused.host);
    if (name == "origin") return std::to_string(facts.refused.origin);
    if (name == "too_large") return std::to_string(facts.refused.too_large);
    if (name == "timed_out") return std::to_string(facts.refused.timed_out);
    if (name == "let_go") return std::to_string(facts.refused.let_go);
    return "{" + std::string(name) + "}";
  };
  // One pass over the format, so a brace in a field's value (an error text) is never read as a name.
  const std::string_view format = status_line_format;
  std::string line;
  std::size_t i = 0;
  while (i < format.size()) {
    const std::size_t open = format.find('{', i);
    const std::size_t close = open == std::string_view::npos ? open : format.find('}', open);
    if (close == std::string_view::npos) {
      line += format.substr(i);
      break;
    }
    line += format.substr(i, open - i);
    line += field(format.substr(open + 1, close - open - 1));
    i = close + 1;
  }
  return line;
}

std::string listening_state(const http::Server* server) {
  if (server == nullptr) return "not listening: the plugin is unloaded";
  if (server->error().empty()) return "listening";
  return "not listening: " + server->error();
}

StatusFacts status_facts(const http::Server* server) {
  StatusFacts facts;
  facts.state = listening_state(server);
  facts.port = liverydock_port;
  facts.site = companion_site_host;
  facts.version = LIVERYDOCK_VERSION_TEXT;
  if (server != nullptr) facts.refused = http::read_refusals(server->refusals());
  return facts;
}

}  // namespace plugin
