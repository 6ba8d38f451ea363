#include "http/parse_request.h"

#include <utility>

#include "http/read_request.h"

namespace http {

std::optional<std::string> ParsedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (key == name) return value;
  }
  return std::nullopt;
}

std::optional<ParsedRequest> parse_request(std::string_view text) {
  RequestRead read = read_request(text);
  // The text is all there is: a request still short of its end is as bad as a malformed one.
  if (read.outcome != RequestRead::Outcome::complete) return std::nullopt;
  return std::move(read.request);
}

}  // namespace http
