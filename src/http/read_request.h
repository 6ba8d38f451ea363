// The request reader, the one place that reads request bytes: from the bytes received so far on one
// connection, whether a whole request is there (and what it says), more bytes are needed, or the
// request is bad. The connection table asks it after every receive and hands the gate the result that
// found the request whole, so the request is read once and the two never disagree on where it ends. Worker
// thread; pure; never throws for malformed input (only on lack of memory).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "http/request.h"

namespace http {

struct RequestRead {
  enum class Outcome {
    incomplete,  // the head has not ended, or the body is still short of its Content-Length
    complete,    // `request` holds the request, and the bytes end exactly where it ends
    bad,         // the bytes are not a request this server accepts; more bytes cannot change that
    too_large,   // more bytes than the caller takes for one request, whatever they hold
  };
  Outcome outcome = Outcome::incomplete;
  // Incomplete only: the body bytes still to come once the head has ended (at most INT64_MAX); 0
  // while it has not (its length is then unknown).
  std::uint64_t more = 0;
  ParsedRequest request;  // complete only; empty otherwise
};

// Reads `bytes` as one request; more than `largest` of them are too large, even when they hold a
// whole request. The head ends at the first CRLF CRLF and is judged whole as soon as it has arrived.
// It must hold a request line "METHOD SP TARGET SP HTTP/1.x" whose method is a token,
// then header lines "NAME: value" whose name is a token right before the colon (so no line begins
// with a blank: no obsolete line folding), no Transfer-Encoding, and Content-Length fields (if any)
// that are all the same run of digits no greater than INT64_MAX. The body is exactly Content-Length
// bytes (0 when absent): fewer is incomplete, more (such as a second, pipelined request) is bad.
[[nodiscard]] RequestRead read_request(std::string_view bytes, std::size_t largest = std::string_view::npos);

}  // namespace http
