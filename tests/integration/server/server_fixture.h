// A server on a free port for one test, with the request text a browser page on an allowed origin
// would send. The server listens as soon as its constructor returns (it binds and listens before
// it returns), so tests connect without waiting; the unique_ptr stops it when the test leaves.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "http/handler.h"
#include "http/server.h"
#include "test_client.h"

namespace server_test {

inline const std::vector<std::string> kOrigins = {"https://site.test", "http://127.0.0.1:8080",
                                                  "http://localhost:8080"};
inline constexpr std::string_view kOrigin = "http://localhost:8080";

// Limits a tenth of the plugin's, so tests of the time limits do not wait real seconds.
inline http::ConnectionLimits quick_limits() {
  http::ConnectionLimits limits;
  limits.no_progress = 300;
  limits.overall = 1000;
  limits.discard_time = 100;
  limits.fair_chance = 100;
  return limits;
}

// Answers "METHOD PATH BODY", so what reached the handler shows in the response.
inline http::Response echo(const http::Request& r) {
  return http::Response{200, r.method + " " + r.path + " " + r.body};
}

struct RunningServer {
  std::uint16_t port = test_client::free_port();
  std::unique_ptr<http::Server> server;

  explicit RunningServer(http::Handler handler = echo, http::ConnectionLimits limits = {})
      : server(std::make_unique<http::Server>(port, kOrigins, std::move(handler), limits)) {}
};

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

}  // namespace server_test
