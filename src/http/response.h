// `http::Response` is what route handlers and game-thread jobs return; `format_response` turns one into
// the bytes the server sends (that one, and reason_phrase, live in liverydock_http). Pure functions, safe
// on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace http {

struct Response {
  std::int32_t status = 200;
  std::string body;  // JSON text, or empty
};

// A response whose body is the one-key error object {"error":"<message>"}, as every refusal and failure
// answers. `message` is one sentence or word of ours and is written as it is.
// REQUIRES: `message` holds no double quote, backslash or control byte.
// Inline, so that the value types need no library (target liverydock_http_types).
[[nodiscard]] inline Response error_response(std::int32_t status, std::string_view message) {
  constexpr std::string_view kOpen = R"({"error":")";
  constexpr std::string_view kClose = R"("})";
  Response response{status, {}};
  response.body.reserve(kOpen.size() + message.size() + kClose.size());
  response.body.append(kOpen).append(message).append(kClose);
  return response;
}

// The reason phrase for `status` ("OK", "Not Found", ...); "Error" for a status not in the table.
[[nodiscard]] std::string_view reason_phrase(std::int32_t status);

// The complete response text: status line; Access-Control-Allow-Origin and Vary: Origin only when
// `allowed_origin` is not empty; `extra_headers` as given (each line ends in CRLF); the fixed
// Content-Type, Cache-Control and Connection lines; Content-Length in bytes; the body.
[[nodiscard]] std::string format_response(std::int32_t status, std::string_view allowed_origin,
                                          std::string_view body, std::string_view extra_headers);

// The head of that text alone (everything before the body), for a body of `body_size` bytes sent
// separately, such as a document shared by several answers.
[[nodiscard]] std::string format_head(std::int32_t status, std::string_view allowed_origin,
                                      std::size_t body_size, std::string_view extra_headers);

}  // namespace http
