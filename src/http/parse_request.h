// Turns the bytes of one complete request into an `http::ParsedRequest`. Called by the request gate
// on the server's worker thread. Pure; never throws for malformed input (only on lack of memory).
#pragma once

#include <optional>
#include <string_view>

#include "http/request.h"

namespace http {

// Returns the parsed request, or nothing when the text is not a request this server accepts: a head
// ended by CRLF CRLF, a request line "METHOD SP TARGET SP HTTP/1.x", header lines with a colon, no
// Transfer-Encoding, and exactly Content-Length body bytes (0 when absent).
[[nodiscard]] std::optional<ParsedRequest> parse_request(std::string_view text);

}  // namespace http
