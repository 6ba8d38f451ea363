// A server on a free port for one test, with the request text a browser page on an allowed origin
// would send. The server listens as soon as its constructor returns (it binds and listens before
// it returns), so tests connect without waiting; the unique_ptr stops it when the test leaves. A test
// of a deadline gives the server a test_support::ManualClock and advances it, then settles.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "http/handler.h"
#include "http/server.h"
#include "test_client.h"

namespace server_test {

inline const std::vector<std::string> kOrigins = {"https://site.test", "http://127.0.0.1:8080",
                                                  "http://localhost:8080"};
inline constexpr std::string_view kOrigin = "http://localhost:8080";

// Answers "METHOD PATH BODY", so what reached the handler shows in the response.
inline http::Response echo(const http::Request& r) {
  return http::Response{200, r.method + " " + r.path + " " + r.body};
}

struct RunningServer {
  std::uint16_t port = test_client::free_port();
  std::unique_ptr<http::Server> server;

  explicit RunningServer(http::Handler handler = echo, http::ServerOptions options = {})
      : server(std::make_unique<http::Server>(port, kOrigins, std::move(handler), std::move(options))) {}
};

// Options that run a server on `clock`, with `limits`.
inline http::ServerOptions on_clock(std::shared_ptr<http::Clock> clock, http::ConnectionLimits limits = {}) {
  http::ServerOptions options;
  options.limits = limits;
  options.clock = std::move(clock);
  return options;
}

// The head of a request from an allowed page, without its final blank line.
inline std::string head_lines(std::uint16_t port, std::string_view method, std::string_view path) {
  return std::string(method) + " " + std::string(path) +
         " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nOrigin: " + std::string(kOrigin) +
         "\r\n";
}

inline std::string request(std::uint16_t port, std::string_view method, std::string_view path,
                           std::string_view body = "") {
  std::string text = head_lines(port, method, path);
  if (!body.empty()) text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  return text + "\r\n" + std::string(body);
}

// What the server sends for a handler answer of `status` and `body` to an allowed page.
inline std::string answer(std::int32_t status, std::string_view body) {
  return http::format_response(status, kOrigin, body, "");
}

// Returns once the worker has judged every deadline at the time its clock shows when this is called
// (after a ManualClock's advance, say), so a test may then look at what that closed or left open.
// Two GET /status, one after the other, each answered by a handler that echoes: the second is taken
// by a pass of the worker that began after the first was answered and the clock was read, and each
// pass judges the deadlines before it takes new connections. True when both were answered.
[[nodiscard]] inline bool settle(std::uint16_t port) {
  for (int i = 0; i < 2; ++i) {
    if (test_client::round_trip(port, request(port, "GET", "/status")).bytes != answer(200, "GET /status "))
      return false;
  }
  return true;
}

// True when the server has not closed `connection` in order: a look that waits 1 ms, for use after
// settle, when such a close would already have arrived. (A reset also reads as open: use it where the
// server has nothing unread, so that its close is an orderly one.)
inline bool still_open(test_client::Connection& connection) {
  const test_client::Reading reading = connection.read_until_closed(std::chrono::milliseconds(1));
  return !reading.closed_by_peer && connection.connected();
}
}  // namespace server_test
