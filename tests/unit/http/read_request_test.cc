#include "http/read_request.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace http {
namespace {

using namespace std::string_literals;
using Outcome = RequestRead::Outcome;

struct ReadCase {
  const char* name;
  std::string bytes;
  Outcome outcome;
  std::uint64_t more;  // incomplete only
};

const char* outcome_name(Outcome outcome) {
  switch (outcome) {
    case Outcome::incomplete:
      return "incomplete";
    case Outcome::complete:
      return "complete";
    case Outcome::bad:
      return "bad";
  }
  return "?";
}

void expect_read(const ReadCase& c) {
  SCOPED_TRACE(std::string(c.name) + ": " + c.bytes);
  const RequestRead read = read_request(c.bytes);
  EXPECT_STREQ(outcome_name(read.outcome), outcome_name(c.outcome));
  EXPECT_EQ(read.more, c.outcome == Outcome::incomplete ? c.more : 0);
  if (read.outcome != Outcome::complete) {
    EXPECT_EQ(read.request.method, "");
  }
}

TEST(ReadRequest, ThreeOutcomes) {
  const std::string post = "POST /import HTTP/1.1\r\nHost: localhost:45163\r\n";
  const ReadCase cases[] = {
      {"empty", "", Outcome::incomplete, 0},
      {"head not ended", "GET /status HTTP/1.1\r\nHost: x\r\n", Outcome::incomplete, 0},
      {"CR LF CR without the last LF", "GET / HTTP/1.1\r\n\r", Outcome::incomplete, 0},
      {"malformed head still open", "G\0T\r\n"s, Outcome::incomplete, 0},
      {"minimal GET", "GET /status HTTP/1.1\r\n\r\n", Outcome::complete, 0},
      {"length, no body yet", post + "Content-Length: 12\r\n\r\n", Outcome::incomplete, 12},
      {"length, part of the body", post + "Content-Length: 12\r\n\r\nabcde", Outcome::incomplete, 7},
      {"length, whole body", post + "Content-Length: 3\r\n\r\nabc", Outcome::complete, 0},
      {"NUL bytes in the body", post + "Content-Length: 3\r\n\r\n\0\0\0"s, Outcome::complete, 0},
      {"only the first length counts", post + "Content-Length: 3\r\nContent-Length: 10\r\n\r\nabc",
       Outcome::complete, 0},
      {"name in capitals and blanks around the value", post + "CONTENT-LENGTH: \t 5 \t\r\n\r\n",
       Outcome::incomplete, 5},
      {"blanks before the name are trimmed", post + " \tContent-Length: 4\r\n\r\nab", Outcome::incomplete, 2},
      {"largest length", post + "Content-Length: 18446744073709551615\r\n\r\nab", Outcome::incomplete,
       18446744073709551613u},
      {"body longer than declared", post + "Content-Length: 3\r\n\r\nabcdef", Outcome::bad, 0},
      {"pipelined second request", "GET / HTTP/1.1\r\n\r\nGET / HTTP/1.1\r\n\r\n", Outcome::bad, 0},
      // The reader and the framing once disagreed here: one trimmed the name and read 3, the other read
      // 10 and waited for bytes that never came.
      {"blank before the colon, then a second length",
       post + " Content-Length : 3\r\nContent-Length: 10\r\n\r\nabc", Outcome::bad, 0},
      {"tab before the colon", post + "Content-Length\t: 3\r\n\r\nabc", Outcome::bad, 0},
      {"name of blanks only", "GET / HTTP/1.1\r\n :x\r\n\r\n", Outcome::bad, 0},
      {"length with letters", post + "Content-Length: 12abc\r\n\r\n", Outcome::bad, 0},
      {"length then NUL", post + "Content-Length: 3\0x\r\n\r\nabc"s, Outcome::bad, 0},
      {"negative length", post + "Content-Length: -5\r\n\r\n", Outcome::bad, 0},
      {"length past 64 bits", post + "Content-Length: 18446744073709551616\r\n\r\n", Outcome::bad, 0},
      {"transfer coding", post + "Transfer-Encoding: chunked\r\n\r\n", Outcome::bad, 0},
      {"NUL in the method position", "G\0T / HTTP/1.0\r\n\r\n"s, Outcome::complete, 0},
      {"no version", "GET /status\r\n\r\n", Outcome::bad, 0},
      {"empty request line", "\r\n\r\n", Outcome::bad, 0},
      {"header without colon", "GET / HTTP/1.1\r\nHost\r\n\r\n", Outcome::bad, 0},
  };
  for (const ReadCase& c : cases) expect_read(c);
}

// Every prefix of each request, byte by byte: incomplete with no count until the head ends, then the
// body bytes still missing, then the whole request's own outcome.
TEST(ReadRequest, EveryPrefix) {
  struct Whole {
    const char* name;
    std::string bytes;
    Outcome outcome;
  };
  const Whole requests[] = {
      {"GET without body", "GET /status?x=1 HTTP/1.1\r\nHost: localhost:45163\r\nOrigin: null\r\n\r\n",
       Outcome::complete},
      {"POST with body", "POST /import HTTP/1.1\r\nContent-Length: 6\r\n\r\nab\0\r\nd"s, Outcome::complete},
      {"blank before the colon", "POST / HTTP/1.1\r\n Content-Length : 3\r\nContent-Length: 10\r\n\r\nabc",
       Outcome::bad},
  };
  for (const Whole& whole : requests) {
    SCOPED_TRACE(whole.name);
    const std::size_t head = whole.bytes.find("\r\n\r\n") + 4;
    for (std::size_t size = 0; size < whole.bytes.size(); ++size) {
      const std::string prefix = whole.bytes.substr(0, size);
      if (size < head) {
        expect_read({"head not ended", prefix, Outcome::incomplete, 0});
      } else if (whole.outcome == Outcome::complete) {
        expect_read({"body short", prefix, Outcome::incomplete, whole.bytes.size() - size});
      } else {
        expect_read({"bad once the head has ended", prefix, Outcome::bad, 0});
      }
    }
    expect_read({"whole", whole.bytes, whole.outcome, 0});
  }
}

TEST(ReadRequest, CompleteGivesTheParsedRequest) {
  const RequestRead read =
      read_request("POST /import?x=1 HTTP/1.1\r\nHOST:  a \r\n X-Y:\tb\r\nContent-Length: 2\r\n\r\nhi");
  ASSERT_EQ(read.outcome, Outcome::complete);
  EXPECT_EQ(read.request.method, "POST");
  EXPECT_EQ(read.request.path, "/import");
  EXPECT_EQ(read.request.body, "hi");
  const decltype(read.request.headers) headers = {{"host", "a"}, {"x-y", "b"}, {"content-length", "2"}};
  EXPECT_EQ(read.request.headers, headers);
}

}  // namespace
}  // namespace http
