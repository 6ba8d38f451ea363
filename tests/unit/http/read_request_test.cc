// The request reader: one table of named requests with the reader's verdict, every prefix of a few
// whole requests, and the fields of a request it accepts.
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
    case Outcome::too_large:
      return "too large";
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

constexpr auto incomplete = Outcome::incomplete;
constexpr auto complete = Outcome::complete;
constexpr auto bad = Outcome::bad;

TEST(ReadRequest, Verdicts) {
  const std::string post = "POST /import HTTP/1.1\r\nHost: localhost:45163\r\n";
  const ReadCase cases[] = {
      // The head has not ended.
      {"empty", "", incomplete, 0},
      {"shorter than CRLF CRLF", "\r\n\r", incomplete, 0},
      {"head not ended", "GET /status HTTP/1.1\r\nHost: x\r\n", incomplete, 0},
      {"CR LF CR without the last LF", "GET / HTTP/1.1\r\n\r", incomplete, 0},
      {"malformed head still open", "G\0T\r\n"s, incomplete, 0},

      // Request line.
      {"minimal GET", "GET /status HTTP/1.1\r\n\r\n", complete, 0},
      {"HTTP/1.0", "GET / HTTP/1.0\r\n\r\n", complete, 0},
      {"version with trailing words", "GET / HTTP/1.1 extra\r\n\r\n", complete, 0},
      {"empty target", "GET  HTTP/1.1\r\n\r\n", complete, 0},
      {"lower-case method", "get /status HTTP/1.1\r\n\r\n", complete, 0},
      {"method of every token symbol", "M-1.!#$%&'*+^_`|~ / HTTP/1.1\r\n\r\n", complete, 0},
      {"empty request line", "\r\nGET / HTTP/1.1\r\n\r\n", bad, 0},
      {"only CRLF CRLF", "\r\n\r\n", bad, 0},
      {"method only", "GET\r\n\r\n", bad, 0},
      {"method only, with a length", "GET\r\nContent-Length: 5\r\n\r\n", bad, 0},
      {"nothing after the first space", "GET \r\n\r\n", bad, 0},
      {"no version", "GET /status\r\n\r\n", bad, 0},
      {"tab separator", "GET\t/ HTTP/1.1\r\n\r\n", bad, 0},
      {"HTTP/2", "GET / HTTP/2\r\n\r\n", bad, 0},
      {"lower-case protocol", "GET / http/1.1\r\n\r\n", bad, 0},
      {"six-byte version", "GET / HTTP/1\r\n\r\n", bad, 0},
      // RFC 9110 §5.6.2: a method is a token. These were once complete and went on to the gate.
      {"empty method", " / HTTP/1.1\r\n\r\n", bad, 0},
      {"NUL in the method", "G\0T / HTTP/1.0\r\n\r\n"s, bad, 0},
      {"control byte in the method", "G\x01T / HTTP/1.1\r\n\r\n", bad, 0},
      {"separator in the method", "GE(T / HTTP/1.1\r\n\r\n", bad, 0},
      {"byte above 127 in the method", "G\xC3\x89T / HTTP/1.1\r\n\r\n", bad, 0},

      // Header lines.
      {"a header, no length", "GET / HTTP/1.1\r\nHost: x\r\n\r\n", complete, 0},
      {"name of every token symbol", "GET / HTTP/1.1\r\nX-1!#$%&'*+.^_`|~: v\r\n\r\n", complete, 0},
      {"name inside another name is not a length", post + "X-Content-Length: 5\r\n\r\n", complete, 0},
      {"header without colon", "GET / HTTP/1.1\r\nHost\r\n\r\n", bad, 0},
      {"blank between name and colon", "GET / HTTP/1.1\r\nHost :x\r\n\r\n", bad, 0},
      {"tab before the colon", post + "Content-Length\t: 3\r\n\r\nabc", bad, 0},
      {"blanks and a tab around name and colon", "GET / HTTP/1.1\r\n  Host \t:  x  \r\n\r\n", bad, 0},
      // The reader and the framing once disagreed here: one trimmed the name and read 3, the other read
      // 10 and waited for bytes that never came.
      {"blank before the colon, then a second length",
       post + " Content-Length : 3\r\nContent-Length: 10\r\n\r\nabc", bad, 0},
      {"name of blanks only", "GET / HTTP/1.1\r\n :x\r\n\r\n", bad, 0},
      // RFC 9110 §5.6.2: a field name is a token.
      {"empty header name", "GET / HTTP/1.1\r\n: x\r\n\r\n", bad, 0},
      {"NUL in a header name", "GET / HTTP/1.1\r\nX\0Y: 1\r\n\r\n"s, bad, 0},
      {"control byte in a header name", "GET / HTTP/1.1\r\nX\x01Y: 1\r\n\r\n", bad, 0},
      {"separator in a header name", "GET / HTTP/1.1\r\nX(Y): 1\r\n\r\n", bad, 0},
      {"byte above 127 in a header name", "GET / HTTP/1.1\r\nX\xC3\x89: 1\r\n\r\n", bad, 0},
      // RFC 9112 §5.2: a line that begins with a blank (obsolete folding) is refused. This one was read
      // as a length of its own, and the server waited 3 s for two bytes and closed without an answer.
      {"folded length line, nothing after the head", post + " Content-Length: 2\r\n\r\n", bad, 0},
      {"folded line after a field", "GET / HTTP/1.1\r\nHost: x\r\n a: b\r\n\r\n", bad, 0},
      {"tab-folded length line", post + "\tContent-Length: 4\r\n\r\nab", bad, 0},
      {"blanks before the first field", "GET / HTTP/1.1\r\n \tHost: x\r\n\r\n", bad, 0},

      // Content-Length.
      {"length header first after the request line", "POST / HTTP/1.1\r\nContent-Length: 2\r\n\r\n",
       incomplete, 2},
      {"length, no body yet", post + "Content-Length: 12\r\n\r\n", incomplete, 12},
      {"length, part of the body", post + "Content-Length: 12\r\n\r\nabcde", incomplete, 7},
      {"length, whole body", post + "Content-Length: 3\r\n\r\nabc", complete, 0},
      {"NUL bytes in the body", post + "Content-Length: 3\r\n\r\n\0\0\0"s, complete, 0},
      {"body one byte short", post + "Content-Length: 4\r\n\r\nabc", incomplete, 1},
      {"body one byte long", post + "Content-Length: 2\r\n\r\nabc", bad, 0},
      {"body much longer than declared", post + "Content-Length: 3\r\n\r\nabcdef", bad, 0},
      {"GET with an unannounced body", "GET / HTTP/1.1\r\n\r\nextra", bad, 0},
      {"length in the body is not seen", "POST / HTTP/1.1\r\n\r\nContent-Length: 5\r\n", bad, 0},
      {"pipelined second request", "GET / HTTP/1.1\r\n\r\nGET / HTTP/1.1\r\n\r\n", bad, 0},
      {"name in capitals and blanks around the value", post + "CONTENT-LENGTH: \t 5 \t\r\n\r\n", incomplete,
       5},
      {"leading zeros", post + "Content-Length: 007\r\n\r\n", incomplete, 7},
      {"the same length twice", post + "Content-Length: 3\r\ncontent-length: 003\r\n\r\nabc", complete, 0},
      {"largest signed 64-bit length", post + "Content-Length: 9223372036854775807\r\n\r\nab", incomplete,
       9223372036854775805u},
      {"length with letters", post + "Content-Length: 12abc\r\n\r\n", bad, 0},
      {"length with letters, body as if read as 12",
       "POST / HTTP/1.1\r\nContent-Length: 12ab\r\n\r\n0123456789ab", bad, 0},
      {"length then NUL", post + "Content-Length: 3\0x\r\n\r\nabc"s, bad, 0},
      {"no digits", post + "Content-Length: abc\r\n\r\n", bad, 0},
      {"empty length", post + "Content-Length:\r\n\r\n", bad, 0},
      {"negative length", post + "Content-Length: -5\r\n\r\n", bad, 0},
      {"lowest signed 64-bit length with a body byte", post + "Content-Length: -9223372036854775808\r\n\r\nx",
       bad, 0},
      {"plus sign", post + "Content-Length: +5\r\n\r\n", bad, 0},
      {"inner blank", "POST / HTTP/1.1\r\nContent-Length: 1 0\r\n\r\n0123456789", bad, 0},
      {"a list of lengths", post + "Content-Length: 3, 3\r\n\r\nabc", bad, 0},
      // RFC 9112 §6.3: an invalid length is refused. Taking the first of two let a reader that took the
      // other end the request elsewhere.
      {"two lengths that differ", post + "Content-Length: 3\r\nContent-Length: 10\r\n\r\nabc", bad, 0},
      {"a malformed second length", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: x\r\n\r\na", bad,
       0},
      // Past the largest signed 64-bit number: these two were read as lengths to wait for, and the
      // server closed without an answer after 3 s.
      {"length 2^63", post + "Content-Length: 9223372036854775808\r\n\r\n", bad, 0},
      {"length 2^64-1", post + "Content-Length: 18446744073709551615\r\n\r\nab", bad, 0},
      // A length parser that wraps at 64 bits would read these as 0 and 1 and accept the bodies.
      {"length 2^64 with an empty body", post + "Content-Length: 18446744073709551616\r\n\r\n", bad, 0},
      {"length 2^64+1 with a 1-byte body", post + "Content-Length: 18446744073709551617\r\n\r\na", bad, 0},
      {"far too many digits", post + "Content-Length: 99999999999999999999999\r\n\r\n", bad, 0},

      // Transfer-Encoding.
      {"transfer coding", post + "Transfer-Encoding: chunked\r\n\r\n", bad, 0},
      {"identity coding with a length",
       "POST / HTTP/1.1\r\nTransfer-Encoding: identity\r\nContent-Length: 1\r\n\r\na", bad, 0},
  };
  for (const ReadCase& c : cases) expect_read(c);
}

// Every prefix of each request, byte by byte: incomplete with no count until the head ends, then the
// body bytes still missing, then the whole request's own outcome.
// More bytes than the caller takes are too large, whole request or not; up to that many are read.
TEST(ReadRequest, PastTheLargestIsTooLarge) {
  const std::string get = "GET / HTTP/1.1\r\n\r\n";
  EXPECT_STREQ(outcome_name(read_request(get, get.size()).outcome), "complete");
  EXPECT_STREQ(outcome_name(read_request(get, get.size() - 1).outcome), "too large");
  EXPECT_STREQ(outcome_name(read_request("GET", 2).outcome), "too large");
  EXPECT_STREQ(outcome_name(read_request("GET", 3).outcome), "incomplete");
}

TEST(ReadRequest, EveryPrefix) {
  struct Whole {
    const char* name;
    std::string bytes;
    Outcome outcome;
  };
  const Whole requests[] = {
      {"GET without body", "GET /status?x=1 HTTP/1.1\r\nHost: localhost:45163\r\nOrigin: null\r\n\r\n",
       complete},
      {"POST with body", "POST /import HTTP/1.1\r\nContent-Length: 6\r\n\r\nab\0\r\nd"s, complete},
      {"blank before the colon", "POST / HTTP/1.1\r\n Content-Length : 3\r\nContent-Length: 10\r\n\r\nabc",
       bad},
      {"folded length line", "POST / HTTP/1.1\r\nHost: x\r\n Content-Length: 2\r\n\r\nab", bad},
  };
  for (const Whole& whole : requests) {
    SCOPED_TRACE(whole.name);
    const std::size_t head = whole.bytes.find("\r\n\r\n") + 4;
    for (std::size_t size = 0; size < whole.bytes.size(); ++size) {
      const std::string prefix = whole.bytes.substr(0, size);
      if (size < head) {
        expect_read({"head not ended", prefix, incomplete, 0});
      } else if (whole.outcome == complete) {
        expect_read({"body short", prefix, incomplete, whole.bytes.size() - size});
      } else {
        expect_read({"bad once the head has ended", prefix, bad, 0});
      }
    }
    expect_read({"whole", whole.bytes, whole.outcome, 0});
  }
}

TEST(ReadRequest, CompleteGivesTheParsedRequest) {
  const std::string body = "a\0\r\n\r\nz"s;
  const RequestRead read = read_request(
      "POST /import?x=1?y HTTP/1.1\r\nHOST:  127.0.0.1:45163 \t\r\nOrigin: a\r\nX-Ctl: \x01v\r\norigin: b\r\n"
      "X-Empty:\r\nContent-Length: 7\r\n\r\n" +
      body);
  ASSERT_EQ(read.outcome, Outcome::complete);
  const ParsedRequest& parsed = read.request;
  EXPECT_EQ(parsed.method, "POST");
  EXPECT_EQ(parsed.path, "/import");
  EXPECT_EQ(parsed.body, body);
  const decltype(parsed.headers) headers = {
      {"host", "127.0.0.1:45163"}, {"origin", "a"}, {"x-ctl", "\x01v"}, {"origin", "b"}, {"x-empty", ""},
      {"content-length", "7"}};
  EXPECT_EQ(parsed.headers, headers);
  EXPECT_EQ(parsed.header("origin"), "a");           // the first of two
  EXPECT_EQ(parsed.header("Origin"), std::nullopt);  // names are compared byte for byte
  EXPECT_EQ(parsed.header("cookie"), std::nullopt);
}

TEST(ReadRequest, RequestLineFollowedByBlankLineHasNoHeaders) {
  const RequestRead read = read_request("OPTIONS / HTTP/1.1\r\n\r\n");
  ASSERT_EQ(read.outcome, Outcome::complete);
  EXPECT_TRUE(read.request.headers.empty());
  EXPECT_EQ(read.request.method, "OPTIONS");
  EXPECT_EQ(read.request.body, "");
}

}  // namespace
}  // namespace http
