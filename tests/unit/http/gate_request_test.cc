#include "http/gate_request.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "http/read_request.h"
#include "http/response.h"

namespace http {
namespace {

const std::vector<std::string> kOrigins = {"https://site.test", "http://127.0.0.1:8080",
                                           "http://localhost:8080"};
constexpr std::uint16_t kPort = 45163;

std::string request(const std::string& method, const std::string& host_line, const std::string& origin_line,
                    const std::string& path = "/status") {
  return method + " " + path + " HTTP/1.1\r\n" + host_line + origin_line + "\r\n";
}

// Answers with the method, path and body it saw, so dispatch is visible in the response.
Response echo(const Request& r) { return Response{200, r.method + " " + r.path + " " + r.body}; }

// The gate's answer to a request whose handler answers at once.
// The gate's answer to a request whose handler answers at once, read as the server reads it (with the
// server's limit of 65536 bytes).
std::string answer_of(std::string_view text, const Handler& handler, RefusalCounts* refusals = nullptr) {
  GateOutcome outcome = gate_request(read_request(text, 65536), kPort, kOrigins, handler, refusals);
  EXPECT_EQ(outcome.pending, nullptr);
  return std::move(outcome.text);
}

TEST(GateRequest, GateOrderAndAnswers) {
  const std::string ok_host = "Host: localhost:45163\r\n";
  const std::string ok_origin = "Origin: http://localhost:8080\r\n";
  const std::string cors = "Access-Control-Allow-Origin: http://localhost:8080\r\nVary: Origin\r\n";
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"bad request", "GET /\r\n\r\n", format_response(400, "", R"({"error":"bad request"})", "")},
      // No CORS headers, whatever the origin; the table, which holds the limit, counts it.
      {"too large, before any other check", request("GET", ok_host, ok_origin) + std::string(65536, 'x'),
       format_response(413, "", R"({"error":"too large"})", "")},
      {"request short of its body",
       "POST /import HTTP/1.1\r\n" + ok_host + ok_origin + "Content-Length: 3\r\n\r\nab",
       format_response(400, "", R"({"error":"bad request"})", "")},
      {"no host", request("GET", "", ok_origin), format_response(403, "", R"({"error":"host"})", "")},
      {"host without port", request("GET", "Host: localhost\r\n", ok_origin),
       format_response(403, "", R"({"error":"host"})", "")},
      {"host with other port", request("GET", "Host: 127.0.0.1:45164\r\n", ok_origin),
       format_response(403, "", R"({"error":"host"})", "")},
      {"IPv6 loopback host", request("GET", "Host: [::1]:45163\r\n", ok_origin),
       format_response(403, "", R"({"error":"host"})", "")},
      {"rebound name", request("GET", "Host: evil.test:45163\r\n", ok_origin),
       format_response(403, "", R"({"error":"host"})", "")},
      {"wrong host and wrong origin says host", request("GET", "Host: x:45163\r\n", "Origin: http://x\r\n"),
       format_response(403, "", R"({"error":"host"})", "")},
      {"upper-case host accepted", request("GET", "Host: LOCALHOST:45163\r\n", ok_origin),
       format_response(200, "http://localhost:8080", "GET /status ", "")},
      {"IPv4 host accepted", request("GET", "Host: 127.0.0.1:45163\r\n", ok_origin),
       format_response(200, "http://localhost:8080", "GET /status ", "")},
      {"no origin", request("GET", ok_host, ""), format_response(403, "", R"({"error":"origin"})", "")},
      {"origin case differs", request("GET", ok_host, "Origin: http://LOCALHOST:8080\r\n"),
       format_response(403, "", R"({"error":"origin"})", "")},
      {"origin trailing slash", request("GET", ok_host, "Origin: http://localhost:8080/\r\n"),
       format_response(403, "", R"({"error":"origin"})", "")},
      {"origin other port", request("GET", ok_host, "Origin: http://localhost:8081\r\n"),
       format_response(403, "", R"({"error":"origin"})", "")},
      {"origin null", request("GET", ok_host, "Origin: null\r\n"),
       format_response(403, "", R"({"error":"origin"})", "")},
      {"preflight any path", request("OPTIONS", ok_host, ok_origin, "/nowhere"),
       format_response(204, "http://localhost:8080", "", kPreflightHeaders)},
      {"preflight from disallowed origin", request("OPTIONS", ok_host, "Origin: http://evil.test\r\n"),
       format_response(403, "", R"({"error":"origin"})", "")},
      {"lower-case options goes to handler", request("options", ok_host, ok_origin),
       format_response(200, "http://localhost:8080", "options /status ", "")},
      {"companion origin", request("POST", ok_host, "Origin: https://site.test\r\n", "/import?q"),
       format_response(200, "https://site.test", "POST /import ", "")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(answer_of(c.text, echo), c.expected);
    // Each Host or Origin refusal is counted once, under its own reason, and nothing else is.
    RefusalCounts refusals;
    (void)answer_of(c.text, echo, &refusals);
    EXPECT_EQ(refusals.host.load(), c.expected.find(R"({"error":"host"})") != std::string::npos ? 1u : 0u);
    EXPECT_EQ(refusals.origin.load(),
              c.expected.find(R"({"error":"origin"})") != std::string::npos ? 1u : 0u);
    EXPECT_EQ(refusals.too_large.load() + refusals.timed_out.load(), 0u);
  }
}

TEST(GateRequest, PassesBodyAndHandlerStatusThrough) {
  const Handler handler = [](const Request& r) { return Response{409, "{" + r.body + "}"}; };
  const std::string text =
      "POST /import HTTP/1.1\r\nHost: 127.0.0.1:45163\r\nOrigin: http://127.0.0.1:8080\r\n"
      "Content-Length: 5\r\n\r\nitem ";
  EXPECT_EQ(answer_of(text, handler), format_response(409, "http://127.0.0.1:8080", "{item }", ""));
}

TEST(GateRequest, AnyThrownValueBecomes500WithCors) {
  const std::string text = request("GET", "Host: localhost:45163\r\n", "Origin: https://site.test\r\n");
  const std::string expected =
      format_response(500, "https://site.test", R"({"error":"The plugin failed."})", "");
  const Handler throwers[] = {
      [](const Request&) -> Response { throw std::runtime_error("x"); },
      [](const Request&) -> Response { throw 42; },
      [](const Request&) -> Response { throw "text"; },
  };
  for (const Handler& h : throwers) EXPECT_EQ(answer_of(text, h), expected);
  EXPECT_EQ(answer_of(text, Handler{}), expected);  // an empty handler throws too
}

}  // namespace
}  // namespace http
