// Fuzzes the request parser. Properties of an accepted request: its body has exactly the declared
// Content-Length (0 when absent), its path holds no '?', and its header names are lower-case and trimmed.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "http/parse_request.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_trimmed(const std::string& s) { return s.empty() || (!is_blank(s.front()) && !is_blank(s.back())); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = http::parse_request(text);
  if (!parsed) return 0;
  const std::string declared = parsed->header("content-length").value_or("0");
  std::uint64_t length = 0;
  const auto [end, error] = std::from_chars(declared.data(), declared.data() + declared.size(), length);
  FUZZ_CHECK(error == std::errc() && end == declared.data() + declared.size());
  FUZZ_CHECK(parsed->body.size() == length);
  FUZZ_CHECK(parsed->path.find('?') == std::string::npos);
  FUZZ_CHECK(!parsed->header("transfer-encoding").has_value());
  for (const auto& [name, value] : parsed->headers) {
    for (char c : name) FUZZ_CHECK(!(c >= 'A' && c <= 'Z'));
    FUZZ_CHECK(is_trimmed(name));
    FUZZ_CHECK(is_trimmed(value));
  }
  return 0;
}
