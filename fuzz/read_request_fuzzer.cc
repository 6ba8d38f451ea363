// Fuzzes the request reader. Properties: it asks for more of the head exactly while no CRLF CRLF has
// arrived, and a bad verdict stays bad whatever follows; where it says a request ends agrees with an
// independent, lenient reading of the raw head (every line that a careless reader would take for a
// Content-Length or a Transfer-Encoding, however folded or spaced); a request it accepts is read the
// same when it arrives in pieces, byte by byte or in any split, and nothing before its end is complete
// or bad; once as many bytes as it asked for arrive, the request is complete; and an accepted request
// has a token method, a path without '?', and lower-case token names with trimmed values.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "http/read_request.h"

namespace {

using Outcome = http::RequestRead::Outcome;

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

bool same_name(std::string_view name, std::string_view lower) {
  if (name.size() != lower.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = (name[i] >= 'A' && name[i] <= 'Z') ? static_cast<char>(name[i] - 'A' + 'a') : name[i];
    if (c != lower[i]) return false;
  }
  return true;
}

bool token(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!alnum && std::string_view("!#$%&'*+-.^_`|~").find(c) == std::string_view::npos) return false;
  }
  return true;
}

// The body length a lenient reader of `head` (request line and header lines, no final CRLF CRLF)
// would frame the request by, when every reading it could make agrees; nothing when two readings
// differ, a line is folded, or a transfer coding is named.
std::optional<std::uint64_t> lenient_length(std::string_view head) {
  std::optional<std::uint64_t> length;
  std::size_t start = head.find("\r\n");
  if (start == std::string_view::npos) return 0;
  for (start += 2; start <= head.size();) {
    const std::size_t end = std::min(head.find("\r\n", start), head.size());
    const std::string_view line = head.substr(start, end - start);
    start = end + 2;
    if (!line.empty() && blank(line.front())) return std::nullopt;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = trimmed(line.substr(0, colon));
    if (same_name(name, "transfer-encoding")) return std::nullopt;
    if (!same_name(name, "content-length")) continue;
    const std::string_view value = trimmed(line.substr(colon + 1));
    std::uint64_t n = 0;
    const auto [stop, error] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (error != std::errc() || stop != value.data() + value.size()) return std::nullopt;
    if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    if (length && *length != n) return std::nullopt;
    length = n;
  }
  return length.value_or(0);
}

void check_accepted(const http::ParsedRequest& parsed) {
  FUZZ_CHECK(token(parsed.method));
  FUZZ_CHECK(parsed.path.find('?') == std::string::npos);
  for (const auto& [name, value] : parsed.headers) {
    FUZZ_CHECK(token(name));
    for (const char c : name) FUZZ_CHECK(!(c >= 'A' && c <= 'Z'));
    FUZZ_CHECK(trimmed(value) == value);
  }
}

// Feeds `text` in pieces whose sizes come from `sizes`, reading after each piece as the connection
// table does, and checks that the first verdict that is not incomplete comes at the end and is
// `whole`'s.
void check_in_pieces(std::string_view text, std::string_view sizes, const http::RequestRead& whole) {
  std::string received;
  std::size_t next = 0;
  while (received.size() < text.size()) {
    const std::size_t piece =
        sizes.empty() ? 1 : 1 + std::size_t{static_cast<unsigned char>(sizes[next++ % sizes.size()])} % 64;
    received.append(text.substr(received.size(), piece));
    const http::RequestRead read = http::read_request(received);
    if (received.size() < text.size()) {
      FUZZ_CHECK(read.outcome == Outcome::incomplete);
      continue;
    }
    FUZZ_CHECK(read.outcome == whole.outcome);
    FUZZ_CHECK(read.request.method == whole.request.method && read.request.path == whole.request.path);
    FUZZ_CHECK(read.request.headers == whole.request.headers && read.request.body == whole.request.body);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const http::RequestRead read = http::read_request(text);
  const std::size_t head_end = text.find("\r\n\r\n");
  FUZZ_CHECK((read.outcome == Outcome::incomplete && read.more == 0) == (head_end == std::string_view::npos));

  if (read.outcome == Outcome::bad) {
    FUZZ_CHECK(http::read_request(std::string(text) + "\r\n\r\n").outcome == Outcome::bad);
    return 0;
  }
  if (head_end == std::string_view::npos) return 0;

  // The reader and the lenient reading agree on where the request ends.
  const std::optional<std::uint64_t> length = lenient_length(text.substr(0, head_end));
  FUZZ_CHECK(length.has_value());
  const std::string_view body = text.substr(head_end + 4);
  if (read.outcome == Outcome::incomplete) {
    FUZZ_CHECK(body.size() < *length && read.more == *length - body.size());
    // The server takes at most 64 KiB, so larger claims need not be filled here.
    if (read.more <= 65536) {
      const std::string filled = std::string(text) + std::string(static_cast<std::size_t>(read.more), 'x');
      FUZZ_CHECK(http::read_request(filled).outcome == Outcome::complete);
    }
    return 0;
  }
  FUZZ_CHECK(body.size() == *length && read.request.body == body);
  check_accepted(read.request);
  // Byte by byte while that stays cheap, and in pieces sized by the input itself.
  if (size <= 2048) check_in_pieces(text, "", read);
  check_in_pieces(text, text, read);
  return 0;
}
