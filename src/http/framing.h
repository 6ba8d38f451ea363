// Request framing: decides from the bytes received so far on one connection whether a whole request
// has arrived. Called by the server's worker thread before every receive. Pure; never throws.
#pragma once

#include <cstdint>
#include <string_view>

namespace http {

// -1 while the head (everything before the first CRLF CRLF) is incomplete; otherwise the number of
// body bytes still expected: the first "Content-Length:" header that starts a line (name in any case,
// directly followed by the colon), read as its leading signed decimal digits, minus the body bytes
// already here. 0 means complete. A length that is missing, negative, not a number or out of range
// counts as 0, and a longer body counts as complete: the parser then refuses what is malformed.
[[nodiscard]] std::int64_t bytes_still_needed(std::string_view buffer);

}  // namespace http
