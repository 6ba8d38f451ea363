#include "http/parse_request.h"

#include <gtest/gtest.h>

#include <string>

namespace http {
namespace {

using namespace std::string_literals;

struct ParseCase {
  const char* name;
  std::string text;
  bool ok;
};

TEST(ParseRequest, AcceptsAndRefusesByTheRules) {
  const ParseCase cases[] = {
      {"minimal GET", "GET /status HTTP/1.1\r\n\r\n", true},
      {"HTTP/1.0", "GET / HTTP/1.0\r\n\r\n", true},
      {"version with trailing words", "GET / HTTP/1.1 extra\r\n\r\n", true},
      {"empty target", "GET  HTTP/1.1\r\n\r\n", true},
      {"empty method", " / HTTP/1.1\r\n\r\n", true},
      {"lower-case method", "get /status HTTP/1.1\r\n\r\n", true},
      {"header with blanks", "GET / HTTP/1.1\r\n  Host:  x \t \r\n\r\n", true},
      {"empty header name", "GET / HTTP/1.1\r\n: x\r\n\r\n", true},
      {"folded line is a plain header", "GET / HTTP/1.1\r\n a: b\r\n\r\n", true},
      {"body with length", "POST /import HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", true},
      {"leading zeros in length", "POST / HTTP/1.1\r\nContent-Length: 003\r\n\r\nabc", true},
      {"second content-length ignored", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: x\r\n\r\na",
       true},
      {"NUL in body", "POST / HTTP/1.1\r\nContent-Length: 3\r\n\r\na\0b"s, true},

      {"empty text", "", false},
      {"shorter than a head", "\r\n\r", false},
      {"no blank line", "GET / HTTP/1.1\r\nHost: x\r\n", false},
      {"empty request line", "\r\nGET / HTTP/1.1\r\n\r\n", false},
      {"only CRLFCRLF", "\r\n\r\n", false},
      {"method only", "GET\r\n\r\n", false},
      {"nothing after first space", "GET \r\n\r\n", false},
      {"no version", "GET /status\r\n\r\n", false},
      {"tab separator", "GET\t/ HTTP/1.1\r\n\r\n", false},
      {"HTTP/2", "GET / HTTP/2\r\n\r\n", false},
      {"lower-case protocol", "GET / http/1.1\r\n\r\n", false},
      {"six-byte version", "GET / HTTP/1\r\n\r\n", false},
      {"header without colon", "GET / HTTP/1.1\r\nHost\r\n\r\n", false},
      {"blank between name and colon", "GET / HTTP/1.1\r\nHost :x\r\n\r\n", false},
      {"tab between name and colon", "GET / HTTP/1.1\r\n  Host \t:  x  \r\n\r\n", false},
      {"transfer-encoding", "POST / HTTP/1.1\r\nTransfer-Encoding: identity\r\nContent-Length: 1\r\n\r\na",
       false},
      {"length with plus", "POST / HTTP/1.1\r\nContent-Length: +1\r\n\r\na", false},
      {"length with minus", "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", false},
      {"length with inner blank", "POST / HTTP/1.1\r\nContent-Length: 1 0\r\n\r\n0123456789", false},
      {"length with letters", "POST / HTTP/1.1\r\nContent-Length: 12ab\r\n\r\n0123456789ab", false},
      {"empty length", "POST / HTTP/1.1\r\nContent-Length:\r\n\r\n", false},
      // A length parser that wraps at 64 bits would read these as 0 and 1 and accept the bodies.
      {"length 2^64 with empty body", "POST / HTTP/1.1\r\nContent-Length: 18446744073709551616\r\n\r\n",
       false},
      {"length 2^64+1 with 1-byte body", "POST / HTTP/1.1\r\nContent-Length: 18446744073709551617\r\n\r\na",
       false},
      {"body one byte short", "POST / HTTP/1.1\r\nContent-Length: 4\r\n\r\nabc", false},
      {"body one byte long", "POST / HTTP/1.1\r\nContent-Length: 2\r\n\r\nabc", false},
      {"GET with unannounced body", "GET / HTTP/1.1\r\n\r\nx", false},
      {"pipelined second request", "GET / HTTP/1.1\r\n\r\nGET / HTTP/1.1\r\n\r\n", false},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parse_request(c.text).has_value(), c.ok);
  }
}

TEST(ParseRequest, EveryPrefixOfAValidRequestIsRefused) {
  const std::string text =
      "POST /import?x=1 HTTP/1.1\r\nHost: localhost:45163\r\nContent-Length: 4\r\n\r\nbody";
  ASSERT_TRUE(parse_request(text).has_value());
  for (std::size_t n = 0; n < text.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(parse_request(text.substr(0, n)).has_value());
  }
}

TEST(ParseRequest, FillsFields) {
  const auto parsed = parse_request(
      "GET /status?x=1?y HTTP/1.1\r\n HOST:  127.0.0.1:45163 \t\r\nOrigin: a\r\nX-Ctl: \x01v\r\norigin: "
      "b\r\n\r\n");
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->method, "GET");
  EXPECT_EQ(parsed->path, "/status");
  EXPECT_EQ(parsed->body, "");
  ASSERT_EQ(parsed->headers.size(), 4u);
  EXPECT_EQ(parsed->headers[0].first, "host");
  EXPECT_EQ(parsed->headers[0].second, "127.0.0.1:45163");
  EXPECT_EQ(parsed->headers[2].second, "\x01v");
  EXPECT_EQ(parsed->header("origin"), "a");           // the first of two
  EXPECT_EQ(parsed->header("Origin"), std::nullopt);  // names are compared byte for byte
  EXPECT_EQ(parsed->header("cookie"), std::nullopt);
}

TEST(ParseRequest, KeepsBodyBytesWhole) {
  const std::string body = "a\0\r\n\r\nz"s;
  const auto parsed = parse_request("POST /import HTTP/1.1\r\nContent-Length: 7\r\n\r\n" + body);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->body, body);
  EXPECT_TRUE(parsed->headers.size() == 1);
}

TEST(ParseRequest, RequestLineFollowedByBlankLineHasNoHeaders) {
  const auto parsed = parse_request("OPTIONS / HTTP/1.1\r\n\r\n");
  ASSERT_TRUE(parsed.has_value());
  EXPECT_TRUE(parsed->headers.empty());
  EXPECT_EQ(parsed->method, "OPTIONS");
}

}  // namespace
}  // namespace http
