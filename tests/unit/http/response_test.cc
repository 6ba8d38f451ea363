/*
 * Checks the HTTP response writer by comparing whole strings, so header order, line ends and the
 * byte count in Content-Length must all match exactly. Expected responses are assembled around
 * kFixed, the test's own copy of the three header lines that every response carries; a deliberate
 * change to those lines has to be made here too. A separate table pins the status phrases,
 * including the fallback.
 */
#include <gtest/gtest.h>

#include <string>

#include "http/gate_request.h"
#include "http/response.h"

namespace http {
namespace {

// Comes after the optional origin, Vary and extra lines, and directly before Content-Length.
constexpr const char* kFixed =
    "Content-Type: application/json; charset=utf-8\r\nCache-Control: no-store\r\nConnection: close\r\n";

TEST(FormatResponse, FixedBlocksHaveTheirSizes) {
  // 47 + 25 + 19 bytes, each line counted with its CRLF.
  EXPECT_EQ(std::string(kFixed).size(), 91u);
  EXPECT_EQ(kPreflightHeaders.size(), 158u);
}

TEST(FormatResponse, WritesExactBytes) {
  struct Case {
    const char* name;
    int status;
    // An empty origin leaves out both Access-Control-Allow-Origin and Vary. The text in extra
    // brings its own CRLF.
    std::string origin, body, extra, expected;
  };
  // Content-Length counts bytes, not characters: in the UTF-8 row two quotes, a 2-byte and a
  // 3-byte character give 7.
  const Case cases[] = {
      {"no origin, empty body", 200, "", "", "",
       std::string("HTTP/1.1 200 OK\r\n") + kFixed + "Content-Length: 0\r\n\r\n"},
      {"origin echoed with Vary", 404, "http://localhost:8080", R"({"error":"not found"})", "",
       std::string("HTTP/1.1 404 Not Found\r\nAccess-Control-Allow-Origin: http://localhost:8080\r\nVary: "
                   "Origin\r\n") +
           kFixed + "Content-Length: 21\r\n\r\n{\"error\":\"not found\"}"},
      {"extra lines after Vary, before Content-Type", 204, "https://a", "", "X-A: 1\r\n",
       std::string("HTTP/1.1 204 No Content\r\nAccess-Control-Allow-Origin: https://a\r\nVary: "
                   "Origin\r\nX-A: 1\r\n") +
           kFixed + "Content-Length: 0\r\n\r\n"},
      {"unlisted status", 201, "", "x", "",
       std::string("HTTP/1.1 201 Error\r\n") + kFixed + "Content-Length: 1\r\n\r\nx"},
      {"negative status", -1, "", "", "",
       std::string("HTTP/1.1 -1 Error\r\n") + kFixed + "Content-Length: 0\r\n\r\n"},
      {"UTF-8 counted in bytes", 200, "", "\"\xC3\xA9\xE2\x82\xAC\"", "",
       std::string("HTTP/1.1 200 OK\r\n") + kFixed + "Content-Length: 7\r\n\r\n\"\xC3\xA9\xE2\x82\xAC\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(format_response(c.status, c.origin, c.body, c.extra), c.expected);
  }
}

TEST(FormatResponse, ReasonPhrases) {
  // The last two rows, 418 and 0, have no phrase of their own and fall back to "Error".
  const std::pair<int, const char*> table[] = {{200, "OK"},
                                               {204, "No Content"},
                                               {400, "Bad Request"},
                                               {403, "Forbidden"},
                                               {404, "Not Found"},
                                               {409, "Conflict"},
                                               {413, "Content Too Large"},
                                               {500, "Internal Server Error"},
                                               {503, "Service Unavailable"},
                                               {418, "Error"},
                                               {0, "Error"}};
  for (const auto& [status, phrase] : table) {
    SCOPED_TRACE(status);
    EXPECT_EQ(reason_phrase(status), phrase);
  }
}

}  // namespace
}  // namespace http
