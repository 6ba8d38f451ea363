// http::Server through real sockets on 127.0.0.1: framing across sends, the size limit, time-outs
// (on a clock the test advances), a taken port, stopping, and a client that resets mid-response.
#include "http/server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "http/response.h"
#include "server_fixture.h"
#include "support/eventually.h"
#include "support/manual_clock.h"
#include "test_client.h"

namespace server_test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test_client::Connection;
using test_client::round_trip;

const std::string kBadRequest = http::format_response(400, "", R"({"error":"bad request"})", "");
const std::string kTooLarge = http::format_response(413, "", R"({"error":"too large"})", "");

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The request is handed on as soon as its head is complete when no Content-Length is seen: the
// client keeps its side open and sends nothing more, and must still get its answer before the
// server's 3-second receive limit would have closed the connection without one.
TEST(Server, AnswersAtTheHeadWhenNoLengthIsSeen) {
  RunningServer running;
  struct Case {
    const char* name;
    std::string head;
    std::string expected;
  };
  const std::string head = head_lines(running.port, "GET", "/status");
  const Case cases[] = {
      {"no Content-Length", head + "\r\n", answer(200, "GET /status ")},
      {"blank before the colon", head + "Content-Length : 5\r\n\r\n", kBadRequest},
      // Was closed unanswered after 3 s: the parser read 3 and the framing waited for 10 bytes.
      {"blank before the colon, then a second length",
       head + " Content-Length : 3\r\nContent-Length: 10\r\n\r\nabc", kBadRequest},
      {"negative length", head + "Content-Length: -5\r\n\r\n", kBadRequest},
      // These three were closed unanswered after 3 s: a folded line read as a length of its own, and
      // lengths past the largest signed 64-bit number read as bodies to wait for.
      {"folded length line", head + " Content-Length: 2\r\n\r\n", kBadRequest},
      {"length 2^63", head + "Content-Length: 9223372036854775808\r\n\r\n", kBadRequest},
      {"length 2^64-1", head + "Content-Length: 18446744073709551615\r\n\r\n", kBadRequest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Connection client(running.port);
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(client.send_text(c.head));
    const auto reading = client.read_until_closed(2500ms);
    EXPECT_TRUE(reading.closed_by_peer);
    EXPECT_EQ(reading.bytes, c.expected);
  }
}

// A body that comes in later sends than its head is waited for, up to the declared length.
TEST(Server, WaitsForTheDeclaredBody) {
  RunningServer running;
  struct Case {
    const char* name;
    std::string length_line;
    std::vector<std::string> body_parts;
    std::string expected;
  };
  const Case cases[] = {
      {"body in two later sends",
       "Content-Length: 11\r\n",
       {"hello", " world"},
       answer(200, "POST /import hello world")},
      // A malformed length is bad however many bytes follow: answered without waiting for a body.
      {"digits then letters answered at once", "Content-Length: 5abc\r\n", {}, kBadRequest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Connection client(running.port);
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(client.send_text(head_lines(running.port, "POST", "/import") + c.length_line + "\r\n"));
    for (const std::string& part : c.body_parts) {
      std::this_thread::sleep_for(100ms);  // a client's pace: each part arrives in a read of its own
      ASSERT_TRUE(client.send_text(part));
    }
    const auto reading = client.read_until_closed(10s);
    EXPECT_TRUE(reading.closed_by_peer);
    EXPECT_EQ(reading.bytes, c.expected);
  }
}

// A POST of exactly `total` bytes whose body fills what the head leaves.
std::string post_of_size(std::uint16_t port, std::size_t total) {
  std::string head = head_lines(port, "POST", "/import") + "Content-Length: 00000\r\n\r\n";
  const std::size_t body_size = total - head.size();
  const std::string length = std::to_string(body_size);
  head.replace(head.find("00000"), 5, std::string(5 - length.size(), '0') + length);
  return head + std::string(body_size, 'x');
}

TEST(Server, RequestsPastTheSizeLimitAreAnswered413) {
  RunningServer running([](const http::Request& r) {
    return http::Response{200, std::to_string(r.body.size())};
  });
  struct Case {
    const char* name;
    std::string request;
    std::string expected;
  };
  const std::string endless_head = head_lines(running.port, "GET", "/status") + "X-Fill: ";
  const std::string largest = post_of_size(running.port, 65536);
  const std::size_t largest_body = largest.size() - (largest.find("\r\n\r\n") + 4);
  const Case cases[] = {
      {"exactly 65536 bytes", largest, answer(200, std::to_string(largest_body))},
      {"a whole request of 65537 bytes", post_of_size(running.port, 65537), kTooLarge},
      {"a head of 65537 bytes without its blank line",
       endless_head + std::string(65537 - endless_head.size(), 'y'), kTooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(round_trip(running.port, c.request).bytes, c.expected);
  }
}

// Clients that stop sending are closed with no answer once 3 s pass without a byte from them, and
// not a moment before; a request begun and left counts as timed out, a silent connection does not.
TEST(Server, SilentClientsAreClosedAfterTheNoProgressLimitWithoutAnAnswer) {
  struct Case {
    const char* name;
    std::string sent;
  };
  const Case cases[] = {
      {"sends nothing", ""},
      {"stops mid-head", "GET /status HTTP/1.1\r\nHost: 127.0.0.1:"},
      {"stops mid-body", "POST /import HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc"},
  };
  const auto clock = std::make_shared<test_support::ManualClock>();
  RunningServer running(echo, on_clock(clock));
  std::vector<std::unique_ptr<Connection>> clients;
  for (const Case& c : cases) {
    clients.push_back(std::make_unique<Connection>(running.port));
    ASSERT_TRUE(clients.back()->connected());
    if (!c.sent.empty()) {
      ASSERT_TRUE(clients.back()->send_text(c.sent));
    }
  }
  // Taken (and what they sent read) before the clock moves: they were waiting ahead of these.
  ASSERT_TRUE(settle(running.port));
  clock->advance(2999);
  ASSERT_TRUE(settle(running.port));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_TRUE(still_open(*clients[i])) << "closed before 3 s without progress";
  }
  clock->advance(1);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const auto reading = clients[i]->read_until_closed(5s);
    EXPECT_TRUE(reading.closed_by_peer);
    EXPECT_EQ(reading.bytes, "");
  }
  EXPECT_EQ(http::read_refusals(running.server->refusals()).timed_out, 2u);
}

// After a 413 the server shuts its sending side and drops what still arrives for 1 s (so the sender
// reads its answer rather than a reset), then closes.
TEST(Server, ALingeringCloseDropsLateBytesForOneSecondThenCloses) {
  const auto clock = std::make_shared<test_support::ManualClock>();
  RunningServer running(echo, on_clock(clock));
  Connection client(running.port);
  const std::string endless_head = head_lines(running.port, "GET", "/status") + "X-Fill: ";
  ASSERT_TRUE(client.send_text(endless_head + std::string(65537 - endless_head.size(), 'y')));
  // The answer, then the end of the server's sending side.
  const auto answered = client.read_until_closed(5s);
  EXPECT_EQ(answered.bytes, kTooLarge);
  ASSERT_TRUE(answered.closed_by_peer);
  // Bytes sent to a closed socket are refused with a reset, which fails the next send (a receive
  // after the server's end of sending reads that end, reset or not).
  clock->advance(999);
  ASSERT_TRUE(client.send_text("late"));
  ASSERT_TRUE(settle(running.port));
  EXPECT_TRUE(client.send_text("more")) << "reset while lingering";
  clock->advance(1);
  ASSERT_TRUE(settle(running.port));
  EXPECT_TRUE(test_support::eventually([&] { return !client.send_text("later"); }))
      << "still lingering after 1 s";
}

TEST(Server, ATakenPortIsReportedAndTheFirstServerKeepsServing) {
#if defined(_WIN32)
  const int address_in_use = 10048;  // WSAEADDRINUSE
#elif defined(__linux__)
  const int address_in_use = 98;
#else
  const int address_in_use = EADDRINUSE;
#endif
  RunningServer first;
  ASSERT_EQ(first.server->error(), "");
  {
    http::Server second(first.port, kOrigins, echo);
    EXPECT_EQ(second.error(), "port " + std::to_string(first.port) +
                                  " is taken (another game running?), error " +
                                  std::to_string(address_in_use));
  }
  EXPECT_EQ(round_trip(first.port, request(first.port, "GET", "/status")).bytes, answer(200, "GET /status "));
}

TEST(Server, DestroyingAnIdleServerReturnsPromptly) {
  struct Case {
    const char* name;
    bool served_first;
  };
  const Case cases[] = {{"right after the start", false}, {"waiting again after a request", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint16_t port = test_client::free_port();
    auto server = std::make_unique<http::Server>(port, kOrigins, echo);
    ASSERT_EQ(server->error(), "");
    if (c.served_first) {
      ASSERT_TRUE(settle(port));
    }
    const auto start = Clock::now();
    server.reset();
    EXPECT_LT(seconds_since(start), 0.5);
  }
}

// A reload right after serving must listen again on the port. The server closes first, so its side
// of each answered connection sits in TIME_WAIT (POSIX needs SO_REUSEADDR for that); and a client
// that still holds its connection past the stop must not keep the port either (Windows refuses a new
// SO_EXCLUSIVEADDRUSE bind while a connection accepted on the port is active).
TEST(Server, ListensAgainOnItsPortRightAfterServing) {
  const std::uint16_t port = test_client::free_port();
  std::vector<std::unique_ptr<test_client::Connection>> held;  // open until every round is done
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    http::Server server(port, kOrigins, echo);
    ASSERT_EQ(server.error(), "");
    held.push_back(std::make_unique<test_client::Connection>(port));
    ASSERT_TRUE(held.back()->connected());
    ASSERT_TRUE(held.back()->send_text("GET /status HTTP/1.1\r\n"));
    // Answered after the held connection was accepted: the server takes every waiting connection.
    EXPECT_EQ(round_trip(port, request(port, "GET", "/status")).bytes, answer(200, "GET /status "));
  }
}

TEST(Server, DestroyingDuringARequestWaitsUntilItIsAnswered) {
  std::promise<void> entered;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> handler_done{false};
  auto running = std::make_unique<RunningServer>([&, released](const http::Request& r) {
    entered.set_value();
    released.wait();
    handler_done = true;
    return echo(r);
  });
  const std::uint16_t port = running->port;
  auto reply =
      std::async(std::launch::async, [port] { return round_trip(port, request(port, "GET", "/status")); });
  ASSERT_EQ(entered.get_future().wait_for(10s), std::future_status::ready);
  auto destroyed = std::async(std::launch::async, [&running] { running.reset(); });
  // The stop begins while the handler is held, and cannot end before it returns.
  EXPECT_EQ(destroyed.wait_for(100ms), std::future_status::timeout);
  release.set_value();
  destroyed.get();
  EXPECT_TRUE(handler_done);
  const auto reading = reply.get();
  EXPECT_TRUE(reading.closed_by_peer);
  EXPECT_EQ(reading.bytes, answer(200, "GET /status "));
}

// A peer that resets while a large answer is being sent must cost only that answer: sending to it
// fails, and must not raise SIGPIPE, which would end the whole game. On Linux the signal comes with
// the first send after a reset of a peer that had half-closed (its error is then EPIPE).
TEST(Server, KeepsServingAfterAClientResetsMidResponse) {
  const std::string big(32 * 1024 * 1024, 'z');
  RunningServer running([&](const http::Request& r) {
    return r.path == "/big" ? http::Response{200, big} : echo(r);
  });
  struct Case {
    const char* name;
    bool half_close_first;
  };
  const Case cases[] = {{"resets", false}, {"half-closes after the request, then resets", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      Connection client(running.port);
      ASSERT_TRUE(client.connected());
      ASSERT_TRUE(client.send_text(request(running.port, "GET", "/big")));
      if (c.half_close_first) client.shut_send();
      EXPECT_EQ(client.read_bytes(1000, 10s).size(), 1000u);
      client.reset();
    }
    EXPECT_EQ(round_trip(running.port, request(running.port, "GET", "/status")).bytes,
              answer(200, "GET /status "));
  }
}

}  // namespace
}  // namespace server_test
