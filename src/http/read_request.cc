#include "http/read_request.h"

#include <charconv>
#include <optional>
#include <string>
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

// Appends one (name, value) per header line; false on a line without a colon or with a blank just
// before it.
bool parse_header_block(std::string_view block, ParsedRequest& out) {
  out.headers.reserve(16);
  while (!block.empty()) {
    const auto end = block.find(kCrlf);
    const std::string_view line = block.substr(0, end);
    block = end == std::string_view::npos ? std::string_view() : block.substr(end + 2);
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    // RFC 9112 §5.1: no whitespace between a field name and its colon; a server MUST answer such a
    // request 400. (Read as a trimmed name, " Content-Length : 3" would also frame the request
    // differently from a reader that does not trim.)
    if (colon > 0 && is_blank(line[colon - 1])) return false;
    out.headers.emplace_back(ascii_lower(trim_blanks(line.substr(0, colon))),
                             std::string(trim_blanks(line.substr(colon + 1))));
  }
  return true;
}

RequestRead bad() { return RequestRead{RequestRead::Outcome::bad, 0, {}}; }

}  // namespace

RequestRead read_request(std::string_view bytes) {
  const auto head_end = bytes.find(kHeadEnd);
  if (head_end == std::string_view::npos) return RequestRead{};
  const std::string_view head = bytes.substr(0, head_end);

  const auto line_end = head.find(kCrlf);
  const std::string_view request_line = head.substr(0, line_end);
  if (request_line.empty()) return bad();

  RequestRead read;
  ParsedRequest& parsed = read.request;
  if (!parse_request_line(request_line, parsed)) return bad();
  if (line_end != std::string_view::npos && !parse_header_block(head.substr(line_end + 2), parsed)) {
    return bad();
  }

  // RFC 9112 §6.1: transfer codings are not supported here, so any Transfer-Encoding is refused.
  if (parsed.header("transfer-encoding")) return bad();
  std::uint64_t length = 0;
  if (const auto value = parsed.header("content-length")) {
    const auto n = parse_content_length(*value);
    if (!n) return bad();
    length = *n;
  }
  // RFC 9112 §6.3: the body is exactly Content-Length bytes; anything more (a pipelined request) is bad.
  const std::string_view body = bytes.substr(head_end + kHeadEnd.size());
  if (body.size() > length) return bad();
  if (body.size() < length) return RequestRead{RequestRead::Outcome::incomplete, length - body.size(), {}};
  parsed.body = std::string(body);
  read.outcome = RequestRead::Outcome::complete;
  return read;
}

}  // namespace http
