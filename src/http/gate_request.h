// The request gate: takes one request as the request reader found it (whole, bad or too large), holds
// it to the Host and Origin rules, answers CORS preflights itself and hands everything else to the
// handler. Every answer the server writes without a handler is written here. Called by the server's
// worker thread, one request at a time. Never throws for anything a client sends or a handler does.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/handler.h"
#include "http/read_request.h"
#include "http/refusal_counts.h"

namespace http {

// Header lines added to the 204 answer of a preflight (158 bytes).
inline constexpr std::string_view kPreflightHeaders =
    "Access-Control-Allow-Methods: GET, POST\r\n"
    "Access-Control-Allow-Headers: Content-Type\r\n"
    "Access-Control-Allow-Private-Network: true\r\n"
    "Access-Control-Max-Age: 600\r\n";

// What the gate makes of one complete request: the complete answer, or work the handler handed back,
// to be answered through finished_result and answer_text once it is done.
struct GateOutcome {
  std::string text;                  // the complete answer when `pending` is empty
  std::shared_ptr<Pending> pending;  // the handler's pending work, or null
  std::string origin;                // the request's Origin, echoed by the finished answer
};

// Checks run in order on `read` and the first failure decides: the reader found the request too large
// (413 too large; the connection table counts it, having decided it) or not complete (400 bad
// request), Host is 127.0.0.1:<port> or localhost:<port> (403 host), Origin is
// one of `allowed_origins` byte for byte (403 origin), OPTIONS is a preflight (204), else the
// handler's answer (500 {"error":"The plugin failed."} when it throws anything), or its pending work
// handed back instead of waited for. Only preflight and handler answers echo the Origin. A Host or
// Origin refusal adds one to `refusals`, when given.
[[nodiscard]] GateOutcome gate_request(const RequestRead& read, std::uint16_t port,
                                       const std::vector<std::string>& allowed_origins,
                                       const Handler& handler, RefusalCounts* refusals = nullptr);

// An answer as sent: `head`, then `body` when not null (a document shared by several answers).
struct AnswerText {
  std::string head;
  std::shared_ptr<const std::string> body;
};

// The answer to a request whose pending work has finished with `response`, echoing `origin`. Small
// bodies are copied behind the head so that one send suffices; large ones stay shared.
[[nodiscard]] AnswerText answer_text(const SharedResponse& response, std::string_view origin);

// `pending.result()`, with a throw turned into 500 {"error":"The plugin failed."}, as the gate does
// for a throwing handler.
[[nodiscard]] std::optional<SharedResponse> finished_result(Pending& pending);

}  // namespace http
