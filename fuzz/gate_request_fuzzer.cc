// Fuzzes the request gate with a handler that answers from the request and sometimes throws. Property:
// every answer starts with "HTTP/1.1 ", its head ends at the first blank line and holds no other, and
// its Content-Length equals the number of bytes after the head.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "http/gate_request.h"
#include "http/read_request.h"

namespace {

http::Response answer_or_throw(const http::Request& request) {
  if (!request.body.empty() && request.body[0] == 'x') throw std::runtime_error("job failed");
  if (!request.body.empty() && request.body[0] == 'y') throw 7;
  return http::Response{static_cast<std::int32_t>(request.path.size()) * 37 - 100,
                        request.method + "|" + request.path + "|" + request.body};
}

void check_response(std::string_view out) {
  FUZZ_CHECK(out.substr(0, 9) == "HTTP/1.1 ");
  const auto head_end = out.find("\r\n\r\n");
  FUZZ_CHECK(head_end != std::string_view::npos);
  const std::string_view head = out.substr(0, head_end + 2);
  std::string_view length_value;
  int length_lines = 0;
  for (std::size_t start = 0; start < head.size();) {
    const auto end = head.find("\r\n", start);
    const std::string_view line = head.substr(start, end - start);
    FUZZ_CHECK(!line.empty());  // no blank line before the one that ends the head
    if (line.substr(0, 16) == "Content-Length: ") {
      length_value = line.substr(16);
      ++length_lines;
    }
    start = end + 2;
  }
  FUZZ_CHECK(length_lines == 1);
  FUZZ_CHECK(std::string(length_value) == std::to_string(out.size() - head_end - 4));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<std::string> origins = {"https://localhost:8080", "http://127.0.0.1:8080",
                                                   "http://localhost:8080"};
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const http::GateOutcome outcome =
      http::gate_request(http::read_request(text), 45163, origins, answer_or_throw);
  FUZZ_CHECK(outcome.pending == nullptr);  // this handler always answers at once
  check_response(outcome.text);
  return 0;
}
