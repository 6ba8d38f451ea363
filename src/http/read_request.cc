#include "http/read_request.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "http/ascii.h"

namespace http {
namespace {

constexpr std::string_view kCrlf = "\r\n";
constexpr std::string_view kHeadEnd = "\r\n\r\n";

// RFC 9110 §8.6: Content-Length = 1*DIGIT, here no greater than the largest signed 64-bit number:
// no sign, blank, prefix or list, and a longer run of digits is refused, never wrapped or capped.
std::optional<std::uint64_t> parse_content_length(std::string_view value) {
  constexpr auto kMost = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (value.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (n > (kMost - digit) / 10) return std::nullopt;
    n = n * 10 + digit;
  }
  return n;
}

// Splits the request line into method, target and version; false when it is not
// "METHOD SP TARGET SP HTTP/1.x" with single spaces and a token as the method (RFC 9112 §3,
// RFC 9110 §9.1).
bool parse_request_line(std::string_view line, ParsedRequest& out) {
  const auto s1 = line.find(' ');
  if (s1 == std::string_view::npos || s1 + 1 == line.size()) return false;
  const auto s2 = line.find(' ', s1 + 1);
  if (s2 == std::string_view::npos) return false;
  const std::string_view method = line.substr(0, s1);
  if (!is_token(method)) return false;
  const std::string_view version = line.substr(s2 + 1);
  if (version.size() < 7 || version.substr(0, 7) != "HTTP/1.") return false;
  out.method = std::string(method);
  const std::string_view target = line.substr(s1 + 1, s2 - s1 - 1);
  out.path = std::string(target.substr(0, target.find('?')));
  return true;
}

// Appends one (name, value) per header line; false on a line that is not "NAME:value" with a token
// as the name.
bool parse_header_block(std::string_view block, ParsedRequest& out) {
  out.headers.reserve(16);
  while (!block.empty()) {
    const auto end = block.find(kCrlf);
    const std::string_view line = block.substr(0, end);
    block = end == std::string_view::npos ? std::string_view() : block.substr(end + 2);
    // RFC 9112 §5.2: a line that begins with a blank continues the one before (obsolete folding); a
    // server must refuse it with 400 or unfold it, and this one refuses. Read as a field of its own,
    // " Content-Length: 2" would frame the request differently from a reader that unfolds it. §2.2
    // lets a server refuse the same blank before the first field.
    if (!line.empty() && is_blank(line.front())) return false;
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    // RFC 9110 §5.1 and §5.6.2: the name is a token; RFC 9112 §5.1: no blank between the name and the
    // colon (a server must answer 400), which the token rule already refuses.
    const std::string_view name = line.substr(0, colon);
    if (!is_token(name)) return false;
    out.headers.emplace_back(ascii_lower(name), std::string(trim_blanks(line.substr(colon + 1))));
  }
  return true;
}

// The body length the head declares: 0 without Content-Length; nothing when a Content-Length is not
// 1*DIGIT within range, or when two of them differ (RFC 9112 §6.3: an invalid length is a 400, since
// a reader that took another of the values would end the request elsewhere).
std::optional<std::uint64_t> declared_length(const ParsedRequest& request) {
  std::optional<std::uint64_t> length;
  for (const auto& [name, value] : request.headers) {
    if (name != "content-length") continue;
    const auto n = parse_content_length(value);
    if (!n || (length && *length != *n)) return std::nullopt;
    length = n;
  }
  return length.value_or(0);
}

RequestRead bad() { return RequestRead{RequestRead::Outcome::bad, 0, {}}; }

}  // namespace

RequestRead read_request(std::string_view bytes, std::size_t largest) {
  if (bytes.size() > largest) return RequestRead{RequestRead::Outcome::too_large, 0, {}};
  const auto head_end = bytes.find(kHeadEnd);
  if (head_end == std::string_view::npos) return RequestRead{};
  const std::string_view head = bytes.substr(0, head_end);

  const auto line_end = head.find(kCrlf);
  RequestRead read;
  ParsedRequest& parsed = read.request;
  if (!parse_request_line(head.substr(0, line_end), parsed)) return bad();
  if (line_end != std::string_view::npos && !parse_header_block(head.substr(line_end + 2), parsed)) {
    return bad();
  }

  // RFC 9112 §6.1: transfer codings are not supported here, so any Transfer-Encoding is refused.
  if (parsed.header("transfer-encoding")) return bad();
  const std::optional<std::uint64_t> length = declared_length(parsed);
  if (!length) return bad();
  // RFC 9112 §6.3: the body is exactly Content-Length bytes; anything more (a pipelined request) is bad.
  const std::string_view body = bytes.substr(head_end + kHeadEnd.size());
  if (body.size() > *length) return bad();
  if (body.size() < *length) return RequestRead{RequestRead::Outcome::incomplete, *length - body.size(), {}};
  parsed.body = std::string(body);
  read.outcome = RequestRead::Outcome::complete;
  return read;
}

}  // namespace http
