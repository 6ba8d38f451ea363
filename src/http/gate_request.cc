#include "http/gate_request.h"

#include <algorithm>

#include "http/ascii.h"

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

// Any body up to this size is sent in one piece with its head.
constexpr std::size_t kLargestCopiedBody = 16384;

Response plugin_failed() { return error_response(500, "The plugin failed."); }

// One of the two catch-alls: nothing a handler throws, of any type, may end the worker.
Reply call_handler(const ParsedRequest& parsed, const Handler& handler) {
  try {
    return handler(Request{parsed.method, parsed.path, parsed.body});
  } catch (...) {
    return plugin_failed();
  }
}

}  // namespace

GateOutcome gate_request(const RequestRead& read, std::uint16_t port,
                         const std::vector<std::string>& allowed_origins, const Handler& handler,
                         RefusalCounts* refusals) {
  // RFC 9110 §15.5.14: the server refuses a request larger than it is willing to process.
  if (read.outcome == RequestRead::Outcome::too_large) {
    return GateOutcome{refusal(413, "too large"), nullptr, ""};
  }
  // What was read is all there is: a request still short of its end is as bad as a malformed one.
  if (read.outcome != RequestRead::Outcome::complete) {
    return GateOutcome{refusal(400, "bad request"), nullptr, ""};
  }
  const ParsedRequest& parsed = read.request;
  if (!host_allowed(parsed, port)) {
    count_refusal(refusals, &RefusalCounts::host);
    return GateOutcome{refusal(403, "host"), nullptr, ""};
  }
  std::string origin = parsed.header("origin").value_or("");
  if (!origin_allowed(origin, allowed_origins)) {
    count_refusal(refusals, &RefusalCounts::origin);
    return GateOutcome{refusal(403, "origin"), nullptr, ""};
  }
  if (parsed.method == "OPTIONS") {
    return GateOutcome{format_response(204, origin, "", kPreflightHeaders), nullptr, ""};
  }
  Reply reply = call_handler(parsed, handler);
  if (reply.pending) return GateOutcome{"", std::move(reply.pending), std::move(origin)};
  return GateOutcome{format_response(reply.response.status, origin, reply.response.body, ""), nullptr, ""};
}

AnswerText answer_text(const SharedResponse& response, std::string_view origin) {
  const std::string& body = *response.body;
  if (body.size() <= kLargestCopiedBody)
    return AnswerText{format_response(response.status, origin, body, ""), nullptr};
  return AnswerText{format_head(response.status, origin, body.size(), ""), response.body};
}

std::optional<SharedResponse> finished_result(Pending& pending) {
  // The gate's catch-all again: the part of the work that runs on the worker may throw too.
  try {
    return pending.result();
  } catch (...) {
    Response failed = plugin_failed();
    return SharedResponse{failed.status, std::make_shared<const std::string>(std::move(failed.body))};
  }
}

}  // namespace http
