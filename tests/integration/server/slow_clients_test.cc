// Connections that send nothing, trickle, flood or never read must not hold the single worker: every
// other client is still answered promptly, every limit closes what it should, and a stop never waits
// for them. Real sockets on 127.0.0.1; the limits are met by advancing a test clock, and the real
// times measured are generous bounds on behaviour, not speed goals.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server_fixture.h"
#include "support/manual_clock.h"
#include "test_client.h"

namespace server_test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test_client::Connection;

const std::string kTooLarge = http::format_response(413, "", R"({"error":"too large"})", "");

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Opens `count` connections that send nothing (the listen backlog holds them all until the worker
// takes them).
std::vector<std::unique_ptr<Connection>> open_silent(std::uint16_t port, int count) {
  std::vector<std::unique_ptr<Connection>> connections;
  for (int i = 0; i < count; ++i) connections.push_back(std::make_unique<Connection>(port));
  return connections;
}

// Sends one byte of a request head that never ends every `step` (the pace of a slow client is the
// point) until it is destroyed or a send fails; says whether a send failed (the server closed it).
// Its destruction does not wait out a step.
struct Trickler {
  Connection connection;
  std::mutex mutex;
  std::condition_variable stopped;
  bool stop = false;
  std::atomic<bool> send_failed{false};
  std::thread thread;

  Trickler(std::uint16_t port, std::chrono::milliseconds step) : connection(port) {
    thread = std::thread([this, port, step] {
      const std::string head = head_lines(port, "GET", "/status") + "X-Slow: " + std::string(200, 'a');
      std::unique_lock<std::mutex> hold(mutex);
      for (std::size_t i = 0;; i = (i + 1) % head.size()) {
        if (!connection.send_text(head.substr(i, 1))) {
          send_failed = true;
          return;
        }
        if (stopped.wait_for(hold, step, [this] { return stop; })) return;
      }
    });
  }
  ~Trickler() {
    {
      std::lock_guard<std::mutex> hold(mutex);
      stop = true;
    }
    stopped.notify_all();
    thread.join();
  }
};

TEST(ServerSlowClients, ValidRequestsAreAnsweredPromptlyBesideSilentAndTricklingConnections) {
  const int descriptors_before = test_client::open_descriptor_count();
  std::vector<double> latencies;
  {
    RunningServer running;
    ASSERT_EQ(running.server->error(), "");
    const auto silent = open_silent(running.port, 32);
    std::vector<std::unique_ptr<Trickler>> tricklers;
    for (int i = 0; i < 4; ++i) tricklers.push_back(std::make_unique<Trickler>(running.port, 500ms));
    // Answered after every connection opened before it was taken: the worker accepts in order.
    ASSERT_TRUE(settle(running.port));

    for (int i = 0; i < 500; ++i) {
      const std::string path = "/s/" + std::to_string(i);
      Connection client(running.port);
      ASSERT_TRUE(client.connected());
      ASSERT_TRUE(client.send_text(request(running.port, "GET", path)));
      const auto sent = Clock::now();
      const auto reading = client.read_until_closed(5s);
      latencies.push_back(seconds_since(sent));
      ASSERT_EQ(reading.bytes, answer(200, "GET " + path + " ")) << "request " << i;
      ASSERT_TRUE(reading.closed_by_peer) << "request " << i;
    }
    for (const auto& trickler : tricklers) EXPECT_FALSE(trickler->send_failed) << "closed too early";

    const auto stop_start = Clock::now();
    running.server.reset();
    EXPECT_LT(seconds_since(stop_start), 0.5);
    tricklers.clear();
  }
  std::sort(latencies.begin(), latencies.end());
  std::printf("answer after last byte: median %.2f ms, p99 %.2f ms, max %.2f ms\n",
              latencies[latencies.size() / 2] * 1e3, latencies[latencies.size() * 99 / 100] * 1e3,
              latencies.back() * 1e3);
  EXPECT_LT(latencies.back(), 1.0);
  if (descriptors_before >= 0) {
    EXPECT_EQ(test_client::open_descriptor_count(), descriptors_before);
  }
}

// With 64 silent connections open the table is full; a new client evicts the one that has waited
// longest, and is answered. The clock stands still, so none of them is closed for its silence.
TEST(ServerSlowClients, AFullTableStillAnswersANewClient) {
  RunningServer running(echo, on_clock(std::make_shared<test_support::ManualClock>()));
  const auto silent = open_silent(running.port, 64);
  const auto start = Clock::now();
  const auto reading = test_client::round_trip(running.port, request(running.port, "GET", "/status"));
  EXPECT_EQ(reading.bytes, answer(200, "GET /status "));
  EXPECT_LT(seconds_since(start), 1.0);
  // The first silent connection was the one evicted: closed without an answer.
  const auto evicted = silent.front()->read_until_closed(1s);
  EXPECT_TRUE(evicted.closed_by_peer);
  EXPECT_EQ(evicted.bytes, "");
  // Only that one (an eviction is carried out before the new client is read): the next oldest, the
  // next to go, is still open, and the slot freed by the answered client takes the next ones without
  // evicting.
  ASSERT_TRUE(settle(running.port));
  EXPECT_TRUE(still_open(*silent[1]));
}

// A byte every second is progress, so only the overall limit of 10 s ends it.
TEST(ServerSlowClients, ATricklerIsClosedAtTheOverallLimit) {
  const auto clock = std::make_shared<test_support::ManualClock>();
  RunningServer running(echo, on_clock(clock));
  Connection trickled(running.port);
  const std::string head = head_lines(running.port, "GET", "/status") + "X-Slow: ";
  ASSERT_TRUE(settle(running.port));  // taken at the clock's start
  for (std::size_t i = 0; i < 9; ++i) {
    ASSERT_TRUE(trickled.send_text(head.substr(i, 1)));
    clock->advance(1000);
  }
  clock->advance(999);
  ASSERT_TRUE(settle(running.port));
  EXPECT_TRUE(still_open(trickled)) << "closed before 10 s";
  clock->advance(1);
  const auto reading = trickled.read_until_closed(5s);
  EXPECT_TRUE(reading.closed_by_peer);
  EXPECT_EQ(reading.bytes, "");
  EXPECT_EQ(http::read_refusals(running.server->refusals()).timed_out, 1u);
}

// A stop while a client trickles does not wait for it.
TEST(ServerSlowClients, ATricklerNeverDelaysAStop) {
  auto running = std::make_unique<RunningServer>();
  Trickler trickler(running->port, 500ms);
  ASSERT_TRUE(settle(running->port));  // the trickler's connection was taken before these
  const auto start = Clock::now();
  running.reset();
  EXPECT_LT(seconds_since(start), 0.5);
}

TEST(ServerSlowClients, AClientThatNeverReadsALargeAnswerDelaysNoOne) {
  const std::string big(8 * 1024 * 1024, 'z');
  RunningServer running([&](const http::Request& r) {
    return r.path == "/big" ? http::Response{200, big} : echo(r);
  });
  Connection never_reads(running.port);
  ASSERT_TRUE(never_reads.send_text(request(running.port, "GET", "/big")));
  // Its first byte has come, so the answer is being written; then it reads nothing more.
  ASSERT_EQ(never_reads.read_bytes(1, 10s).size(), 1u);
  for (int i = 0; i < 3; ++i) {
    const auto start = Clock::now();
    EXPECT_EQ(test_client::round_trip(running.port, request(running.port, "GET", "/status")).bytes,
              answer(200, "GET /status "));
    EXPECT_LT(seconds_since(start), 1.0);
  }
}

// The server stops reading at 64 KiB; closing with the rest unread would reset the connection and
// destroy the 413 on its way. It half-closes and discards instead, so the sender reads its answer.
TEST(ServerSlowClients, ASenderOfOneMebibyteReadsIts413) {
  RunningServer running;
  Connection client(running.port);
  ASSERT_TRUE(client.connected());
  const std::string head = head_lines(running.port, "POST", "/import") + "Content-Length: 1048576\r\n\r\n";
  ASSERT_TRUE(client.send_text(head + std::string(1048576 - head.size(), 'x')));
  const auto reading = client.read_until_closed(5s);
  EXPECT_EQ(reading.bytes, kTooLarge);
  EXPECT_TRUE(reading.closed_by_peer);
}

}  // namespace
}  // namespace server_test
