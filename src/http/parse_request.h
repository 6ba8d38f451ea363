// Turns the bytes of one complete request into an `http::ParsedRequest`. Called by the request gate
// on the server's worker thread. Pure; never throws for malformed input (only on lack of memory).
#pragma once

#include <optional>
#include <string_view>

#include "http/request.h"

namespace http {

// Returns the parsed request, or nothing when the text is not a whole request this server accepts
// (read_request's rules; a text that read_request finds incomplete is refused too).
[[nodiscard]] std::optional<ParsedRequest> parse_request(std::string_view text);

}  // namespace http
