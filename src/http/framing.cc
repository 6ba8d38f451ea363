#include "http/framing.h"

#include <charconv>
#include <string>
#include <system_error>

#include "http/ascii.h"

namespace http {
namespace {

constexpr std::string_view kHeadEnd = "\r\n\r\n";
constexpr std::string_view kLengthHeader = "\r\ncontent-length:";

// The value's leading "-"? digits as a signed 64-bit number; 0 when there are no digits or the
// number does not fit. Bytes after the digits are ignored.
std::int64_t leading_number(std::string_view text) {
  std::int64_t value = 0;
  const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() ? value : 0;
}

}  // namespace

std::int64_t bytes_still_needed(std::string_view buffer) {
  const std::size_t head_end = buffer.find(kHeadEnd);
  if (head_end == std::string_view::npos) return -1;
  const std::string head = ascii_lower(buffer.substr(0, head_end));
  const std::size_t header = head.find(kLengthHeader);
  if (header == std::string::npos) return 0;
  // The head is followed by CRLF, so the value always ends at or before head_end.
  const std::size_t value_end = buffer.find("\r\n", header + 2);
  const std::size_t value_begin = header + kLengthHeader.size();
  const std::int64_t length =
      leading_number(trim_blanks(buffer.substr(value_begin, value_end - value_begin)));
  if (length <= 0) return 0;
  const auto received = static_cast<std::int64_t>(buffer.size() - head_end - kHeadEnd.size());
  return length > received ? length - received : 0;
}

}  // namespace http
