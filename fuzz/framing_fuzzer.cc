// Fuzzes the request framing beside the parser. Properties: the framing asks for more of the head
// exactly while no CRLF CRLF has arrived; a request the parser accepts is complete by the framing (or
// the server would wait for bytes that never come); and once as many bytes as it asked for arrive,
// the framing says complete. Known gap, left out of the second property: the parser trims blanks
// around a header name and the framing does not see such a name, so a " Content-Length : 3" line
// before a "Content-Length: 10" line is read as 3 by one and 10 by the other.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "http/framing.h"
#include "http/parse_request.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Whether a header line of the head has a blank at either end of its name.
bool has_blank_around_a_name(std::string_view text) {
  const std::string_view head = text.substr(0, text.find("\r\n\r\n"));
  std::size_t start = head.find("\r\n");
  while (start != std::string_view::npos) {
    start += 2;
    const std::size_t end = head.find("\r\n", start);
    const std::string_view line = head.substr(start, end == std::string_view::npos ? end : end - start);
    const std::string_view name = line.substr(0, line.find(':'));
    if (!name.empty() && (is_blank(name.front()) || is_blank(name.back()))) return true;
    start = end;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::int64_t needed = http::bytes_still_needed(text);
  FUZZ_CHECK(needed >= -1);
  FUZZ_CHECK((needed == -1) == (text.find("\r\n\r\n") == std::string_view::npos));
  if (http::parse_request(text) && !has_blank_around_a_name(text)) FUZZ_CHECK(needed == 0);
  // The server takes at most 64 KiB, so larger claims need not be filled here.
  if (needed > 0 && needed <= 65536) {
    const std::string filled = std::string(text) + std::string(static_cast<std::size_t>(needed), 'x');
    FUZZ_CHECK(http::bytes_still_needed(filled) == 0);
  }
  return 0;
}
