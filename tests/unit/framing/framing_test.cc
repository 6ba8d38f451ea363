#include "http/framing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace http {
namespace {

using namespace std::string_literals;

struct FramingCase {
  const char* name;
  std::string buffer;
  std::int64_t needed;
};

TEST(BytesStillNeeded, HeadAndContentLength) {
  const std::string post = "POST /import HTTP/1.1\r\nHost: localhost:45163\r\n";
  const FramingCase cases[] = {
      {"empty", "", -1},
      {"shorter than CRLFCRLF", "\r\n\r", -1},
      {"head not finished", "GET /status HTTP/1.1\r\nHost: x\r\n", -1},
      {"CR LF CR without the last LF", "GET / HTTP/1.1\r\n\r", -1},
      {"bare CRLFCRLF", "\r\n\r\n", 0},
      {"no content-length: complete at the head", "GET / HTTP/1.1\r\nHost: x\r\n\r\n", 0},
      {"no content-length: later bytes not waited for", "GET / HTTP/1.1\r\n\r\nextra", 0},

      {"length, no body yet", post + "Content-Length: 12\r\n\r\n", 12},
      {"length, part of the body", post + "Content-Length: 12\r\n\r\nabcde", 7},
      {"length, whole body", post + "Content-Length: 3\r\n\r\nabc", 0},
      {"body longer than declared: bad, for the gate at once", post + "Content-Length: 3\r\n\r\nabcdef", 0},
      {"length header first after the request line", "POST / HTTP/1.1\r\nContent-Length: 2\r\n\r\n", 2},
      {"name in capitals", post + "CONTENT-LENGTH: 4\r\n\r\n", 4},
      {"blanks around the value", post + "Content-Length: \t 5 \t\r\n\r\n", 5},
      {"leading zeros", post + "Content-Length: 007\r\n\r\n", 7},
      {"digits then letters: bad", post + "Content-Length: 12abc\r\n\r\n", 0},
      {"digits then NUL: bad", post + "Content-Length: 3\0x\r\n\r\n"s, 0},
      {"only the first length counts", post + "Content-Length: 3\r\nContent-Length: 10\r\n\r\n", 3},
      {"largest signed value", post + "Content-Length: 9223372036854775807\r\n\r\nab", 9223372036854775805},
      {"beyond the largest signed value: capped", post + "Content-Length: 9223372036854775808\r\n\r\n",
       9223372036854775807},
      {"blanks before the name: the gate's reading", post + "  Content-Length: 5\r\n\r\n", 5},

      // Once read as 3 by the parser and 10 here, which waited for bytes that never came.
      {"blank before the colon: bad", post + " Content-Length : 3\r\nContent-Length: 10\r\n\r\nabc", 0},
      {"name inside another name is not seen", post + "X-Content-Length: 5\r\n\r\n", 0},
      {"length in the body is not seen", "POST / HTTP/1.1\r\n\r\nContent-Length: 5\r\n", 0},
      {"negative", post + "Content-Length: -5\r\n\r\n", 0},
      {"lowest signed value with a body byte", post + "Content-Length: -9223372036854775808\r\n\r\nx", 0},
      {"plus sign", post + "Content-Length: +5\r\n\r\n", 0},
      {"no digits", post + "Content-Length: abc\r\n\r\n", 0},
      {"empty value", post + "Content-Length:\r\n\r\n", 0},
      {"far too many digits", post + "Content-Length: 99999999999999999999999\r\n\r\n", 0},
      {"bad request line", "GET\r\nContent-Length: 5\r\n\r\n", 0},
  };
  for (const FramingCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bytes_still_needed(c.buffer), c.needed);
  }
}

// Every byte position of a request with a body: -1 until the head is whole, then the body bytes missing.
TEST(BytesStillNeeded, EveryPrefixOfARequest) {
  const std::string head = "POST /import HTTP/1.1\r\nContent-Length: 5\r\n\r\n";
  const std::string request = head + "hello";
  for (std::size_t size = 0; size <= request.size(); ++size) {
    SCOPED_TRACE(size);
    const std::int64_t expected = size < head.size() ? -1 : static_cast<std::int64_t>(request.size() - size);
    EXPECT_EQ(bytes_still_needed(std::string_view(request).substr(0, size)), expected);
  }
}

}  // namespace
}  // namespace http
