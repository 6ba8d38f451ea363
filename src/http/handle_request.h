// The request gate: parses one complete request, holds it to the Host and Origin rules, answers CORS
// preflights itself and hands everything else to the handler. Called by the server's worker thread,
// one request at a time. Never throws for anything a client sends or a handler does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "http/handler.h"
#include "http/refusal_counts.h"

namespace http {

// Header lines added to the 204 answer of a preflight (158 bytes).
inline constexpr std::string_view kPreflightHeaders =
    "Access-Control-Allow-Methods: GET, POST\r\n"
    "Access-Control-Allow-Headers: Content-Type\r\n"
    "Access-Control-Allow-Private-Network: true\r\n"
    "Access-Control-Max-Age: 600\r\n";

// Returns the complete response text. Checks run in order and the first failure decides:
// parse (400 bad request), Host is 127.0.0.1:<port> or localhost:<port> (403 host), Origin is one of
// `allowed_origins` byte for byte (403 origin), OPTIONS is a preflight (204), else the handler's answer
// (500 when it throws anything). Only preflight and handler answers echo the Origin. A Host or Origin
// refusal adds one to `refusals`, when given.
[[nodiscard]] std::string handle_request(std::string_view text, std::uint16_t port,
                                         const std::vector<std::string>& allowed_origins,
                                         const Handler& handler, RefusalCounts* refusals = nullptr);

}  // namespace http
