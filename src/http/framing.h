// Request framing: decides from the bytes received so far on one connection whether they are ready for
// the gate. Called by the server's worker thread after every receive. Pure; never throws. It asks
// read_request, the reader the gate's parse uses, so the two agree on where a request ends.
#pragma once

#include <cstdint>
#include <string_view>

namespace http {

// -1 while the head (everything before the first CRLF CRLF) is incomplete; the body bytes still
// missing, at most INT64_MAX, while the body is short of its Content-Length; 0 when the gate can
// answer: the request is whole, or bad (the gate then answers 400 at once).
[[nodiscard]] std::int64_t bytes_still_needed(std::string_view buffer);

}  // namespace http
