// Fuzzes the request framing beside the parser. Properties: the framing asks for more of the head
// exactly while no CRLF CRLF has arrived; a request the parser accepts is complete by the framing (or
// the server would wait for bytes that never come); and once as many bytes as it asked for arrive,
// the framing says complete.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "http/framing.h"
#include "http/parse_request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::int64_t needed = http::bytes_still_needed(text);
  FUZZ_CHECK(needed >= -1);
  FUZZ_CHECK((needed == -1) == (text.find("\r\n\r\n") == std::string_view::npos));
  if (http::parse_request(text)) FUZZ_CHECK(needed == 0);
  // The server takes at most 64 KiB, so larger claims need not be filled here.
  if (needed > 0 && needed <= 65536) {
    const std::string filled = std::string(text) + std::string(static_cast<std::size_t>(needed), 'x');
    FUZZ_CHECK(http::bytes_still_needed(filled) == 0);
    FUZZ_CHECK(http::parse_request(filled).has_value());
  }
  return 0;
}
