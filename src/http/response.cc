#include "http/response.h"

namespace http {
namespace {

constexpr std::string_view kFixedHeaders =
    "Content-Type: application/json; charset=utf-8\r\n"
    "Cache-Control: no-store\r\n"
    "Connection: close\r\n";

}  // namespace

std::string_view reason_phrase(std::int32_t status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 409:
      return "Conflict";
    case 413:
      return "Content Too Large";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      return "Error";
  }
}

namespace {

std::string head_with_room(std::int32_t status, std::string_view allowed_origin, std::size_t body_size,
                           std::string_view extra_headers, std::size_t room) {
  const std::string status_text = std::to_string(status);
  const std::string length_text = std::to_string(body_size);
  std::string out;
  out.reserve(200 + allowed_origin.size() + extra_headers.size() + room);
  out.append("HTTP/1.1 ").append(status_text).append(" ").append(reason_phrase(status)).append("\r\n");
  if (!allowed_origin.empty()) {
    out.append("Access-Control-Allow-Origin: ").append(allowed_origin).append("\r\nVary: Origin\r\n");
  }
  out.append(extra_headers);
  out.append(kFixedHeaders);
  out.append("Content-Length: ").append(length_text).append("\r\n\r\n");
  return out;
}

}  // namespace

std::string format_head(std::int32_t status, std::string_view allowed_origin, std::size_t body_size,
                        std::string_view extra_headers) {
  return head_with_room(status, allowed_origin, body_size, extra_headers, 0);
}

std::string format_response(std::int32_t status, std::string_view allowed_origin, std::string_view body,
                            std::string_view extra_headers) {
  std::string out = head_with_room(status, allowed_origin, body.size(), extra_headers, body.size());
  out.append(body);
  return out;
}

}  // namespace http
