#include "http/parse_request.h"

#include <charconv>
#include <cstdint>
#include <system_error>

#include "http/ascii.h"

namespace http {
namespace {

constexpr std::string_view kCrlf = "\r\n";
constexpr std::string_view kHeadEnd = "\r\n\r\n";

// Content-Length must be digits only and fit in 64 unsigned bits (RFC 9110 §8.6: 1*DIGIT). from_chars
// takes no sign, space or prefix for an unsigned type, and reports an overflow.
std::optional<std::uint64_t> parse_content_length(std::string_view value) {
  std::uint64_t n = 0;
  const char* const end = value.data() + value.size();
  const auto [stop, error] = std::from_chars(value.data(), end, n);
  if (error != std::errc() || stop != end) return std::nullopt;
  return n;
}

// Splits the request line into method, target and version; false when it is not
// "METHOD SP TARGET SP HTTP/1.x" with single spaces.
bool parse_request_line(std::string_view line, ParsedRequest& out) {
  const auto s1 = line.find(' ');
  if (s1 == std::string_view::npos || s1 + 1 == line.size()) return false;
  const auto s2 = line.find(' ', s1 + 1);
  if (s2 == std::string_view::npos) return false;
  const std::string_view version = line.substr(s2 + 1);
  if (version.size() < 7 || version.substr(0, 7) != "HTTP/1.") return false;
  out.method = std::string(line.substr(0, s1));
  const std::string_view target = line.substr(s1 + 1, s2 - s1 - 1);
  out.path = std::string(target.substr(0, target.find('?')));
  return true;
}

// Appends one (name, value) per header line; false on a line without a colon.
bool parse_header_block(std::string_view block, ParsedRequest& out) {
  out.headers.reserve(16);
  while (!block.empty()) {
    const auto end = block.find(kCrlf);
    const std::string_view line = block.substr(0, end);
    block = end == std::string_view::npos ? std::string_view() : block.substr(end + 2);
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    out.headers.emplace_back(ascii_lower(trim_blanks(line.substr(0, colon))),
                             std::string(trim_blanks(line.substr(colon + 1))));
  }
  return true;
}

}  // namespace

std::optional<std::string> ParsedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (key == name) return value;
  }
  return std::nullopt;
}

std::optional<ParsedRequest> parse_request(std::string_view text) {
  const auto head_end = text.find(kHeadEnd);
  if (head_end == std::string_view::npos) return std::nullopt;
  const std::string_view head = text.substr(0, head_end);

  const auto line_end = head.find(kCrlf);
  const std::string_view request_line = head.substr(0, line_end);
  if (request_line.empty()) return std::nullopt;

  ParsedRequest parsed;
  if (!parse_request_line(request_line, parsed)) return std::nullopt;
  if (line_end != std::string_view::npos && !parse_header_block(head.substr(line_end + 2), parsed)) {
    return std::nullopt;
  }

  // RFC 9112 §6.1: transfer codings are not supported here, so any Transfer-Encoding is refused.
  if (parsed.header("transfer-encoding")) return std::nullopt;
  std::uint64_t length = 0;
  if (const auto value = parsed.header("content-length")) {
    const auto n = parse_content_length(*value);
    if (!n) return std::nullopt;
    length = *n;
  }
  // RFC 9112 §6.3: the body is exactly Content-Length bytes; anything more (a pipelined request) is bad.
  const std::string_view body = text.substr(head_end + kHeadEnd.size());
  if (body.size() != length) return std::nullopt;
  parsed.body = std::string(body);
  return parsed;
}

}  // namespace http
