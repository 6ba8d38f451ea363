#include "http/handle_request.h"

#include <algorithm>

#include "http/ascii.h"
#include "http/parse_request.h"

namespace http {
namespace {

// True when `host`, lower-cased, equals `name` ":" `port`.
bool host_equals(std::string_view host, std::string_view name, std::string_view port) {
  if (host.size() != name.size() + 1 + port.size()) return false;
  const std::string_view host_name = host.substr(0, name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (ascii_lower(host_name[i]) != name[i]) return false;
  }
  return host[name.size()] == ':' && host.substr(name.size() + 1) == port;
}

// Only the loopback server itself may be named, so a DNS-rebound host name is refused.
bool host_allowed(const ParsedRequest& request, std::uint16_t port) {
  const std::optional<std::string> host = request.header("host");
  if (!host) return false;
  const std::string port_text = std::to_string(port);
  return host_equals(*host, "127.0.0.1", port_text) || host_equals(*host, "localhost", port_text);
}

bool origin_allowed(std::string_view origin, const std::vector<std::string>& allowed_origins) {
  return std::find(allowed_origins.begin(), allowed_origins.end(), origin) != allowed_origins.end();
}

// The text of a refusal by the gate: no CORS headers, whatever the origin.
std::string refusal(std::int32_t status, std::string_view message) {
  return format_response(status, "", error_response(status, message).body, "");
}

Response call_handler(const ParsedRequest& parsed, const Handler& handler) {
  try {
    return handler(Request{parsed.method, parsed.path, parsed.body});
  } catch (...) {
    return error_response(500, "The plugin failed.");
  }
}

}  // namespace

std::string handle_request(std::string_view text, std::uint16_t port,
                           const std::vector<std::string>& allowed_origins, const Handler& handler,
                           RefusalCounts* refusals) {
  const auto parsed = parse_request(text);
  if (!parsed) return refusal(400, "bad request");
  if (!host_allowed(*parsed, port)) {
    count_refusal(refusals, &RefusalCounts::host);
    return refusal(403, "host");
  }
  const std::string origin = parsed->header("origin").value_or("");
  if (!origin_allowed(origin, allowed_origins)) {
    count_refusal(refusals, &RefusalCounts::origin);
    return refusal(403, "origin");
  }
  if (parsed->method == "OPTIONS") return format_response(204, origin, "", kPreflightHeaders);
  const Response response = call_handler(*parsed, handler);
  return format_response(response.status, origin, response.body, "");
}

}  // namespace http
