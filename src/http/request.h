// The request records: `http::Request` is what a route handler sees; `http::ParsedRequest` is the
// request reader's full result, which the request gate reads for Host and Origin. Plain values, no
// locking.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace http {

struct Request {
  std::string method;  // as received, case preserved
  std::string path;    // request target cut before the first '?'; may be empty
  std::string body;    // every byte after the head's blank line
};

struct ParsedRequest {
  std::string method;
  std::string path;
  std::string body;
  // (name, value) in arrival order; names are tokens, lower-cased; values trimmed of spaces and tabs;
  // duplicates kept.
  std::vector<std::pair<std::string, std::string>> headers;

  // The value of the first header whose name equals `name` byte for byte (pass lower-case names).
  [[nodiscard]] std::optional<std::string> header(std::string_view name) const;
};

}  // namespace http
