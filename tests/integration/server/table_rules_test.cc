// The connection table's rules through real sockets: a table full of writers still takes and reads
// new clients, a process out of descriptors still answers, every answer is read whole even when the
// client sent more than its request, and answers that take long to read are not cut.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "server_fixture.h"
#include "support/eventually.h"
#include "test_client.h"

namespace server_test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test_client::Connection;

// Answers /big with `big`, anything else as echo does.
http::Handler big_or_echo(const std::string& big) {
  return [&big](const http::Request& r) { return r.path == "/big" ? http::Response{200, big} : echo(r); };
}

// Once, with 63 writers in the table, new connections evicted one another before they were read.
TEST(ServerTableRules, FreshClientsAreReadBesideATableFullOfWriters) {
  const std::string big(4 * 1024 * 1024, 'w');
  RunningServer running(big_or_echo(big));
  std::vector<std::unique_ptr<Connection>> writers;
  for (int i = 0; i < 63; ++i) {
    writers.push_back(std::make_unique<Connection>(running.port));
    ASSERT_TRUE(writers.back()->send_text(request(running.port, "GET", "/big")));
    // Its answer is being written: the first bytes are here, and it reads nothing more.
    ASSERT_EQ(writers.back()->read_bytes(1, 5s).size(), 1u) << "writer " << i;
  }
  std::vector<std::future<test_client::Reading>> fresh;
  for (int i = 0; i < 30; ++i) {
    fresh.push_back(std::async(std::launch::async, [port = running.port, i] {
      return test_client::round_trip(port, request(port, "GET", "/fresh/" + std::to_string(i)));
    }));
  }
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    EXPECT_EQ(fresh[i].get().bytes, answer(200, "GET /fresh/" + std::to_string(i) + " ")) << i;
  }
}

// Once, a client that sent two bytes after its request had a 5.98 MB answer cut by a reset, because
// the server closed with those bytes unread.
TEST(ServerTableRules, ExtraBytesAfterTheRequestStillGetTheWholeAnswer) {
  const std::string big(6 * 1024 * 1024, 'e');
  RunningServer running(big_or_echo(big));
  const std::string expected = answer(200, big);
  Connection client(running.port);
  ASSERT_TRUE(client.send_text(request(running.port, "GET", "/big")));
  std::string got = client.read_bytes(1, 5s);
  ASSERT_EQ(got.size(), 1u);
  // In the server's buffer once sent (loopback), while the answer is still being written: found by
  // the look after the answer at the latest.
  ASSERT_TRUE(client.send_text("xx"));
  const auto rest = client.read_until_closed(5s);
  got += rest.bytes;
  EXPECT_TRUE(rest.closed_by_peer);
  EXPECT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected);
}

// Once, two of six clients reading a 52.7 MB answer got a truncated 200, because the overall limit
// counted the time spent behind the others. Readers that keep reading are never cut, however long.
TEST(ServerTableRules, AnswersThatTakeLongToReadAreNotCut) {
  const std::string big(4 * 1024 * 1024, 'h');
  http::ConnectionLimits limits;
  limits.overall = 1000;  // a tenth of the plugin's
  RunningServer running(big_or_echo(big), on_clock(http::steady_clock(), limits));
  const std::string expected = answer(200, big);
  std::vector<std::future<std::string>> readers;
  for (int i = 0; i < 6; ++i) {
    readers.push_back(std::async(std::launch::async, [port = running.port] {
      Connection client(port);
      if (!client.send_text(request(port, "GET", "/big"))) return std::string();
      std::string got;
      for (;;) {  // 256 KiB every 100 ms: about 1.6 s for the answer
        const std::string part = client.read_bytes(256 * 1024, 5s);
        if (part.empty()) return got;
        got += part;
        std::this_thread::sleep_for(100ms);  // a slow reader's pace is the point
      }
    }));
  }
  for (auto& reader : readers) {
    const std::string got = reader.get();
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected);
  }
}

#ifndef _WIN32
double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Once, with a low descriptor limit, accept failed with EMFILE, nothing was evicted (the table never
// filled) and the worker slept 50 ms a pass: dripping clients held /status at a p99 of 7.9 s. The
// server runs in a child process whose descriptor limit is 32; the clients run here.
TEST(ServerTableRules, OutOfDescriptorsStillAnswersNewClients) {
  const std::uint16_t port = test_client::free_port();
  int to_child[2];
  ASSERT_EQ(pipe(to_child), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(to_child[1]);
    const rlimit low{32, 32};
    setrlimit(RLIMIT_NOFILE, &low);
    {
      http::Server server(port, kOrigins, echo);
      char byte;
      while (read(to_child[0], &byte, 1) < 0) {
      }  // runs until the parent closes its end
    }
    _exit(0);
  }
  close(to_child[0]);
  ASSERT_TRUE(test_support::eventually([&] { return Connection(port).connected(); }))
      << "the child never listened";

  std::atomic<bool> stop{false};
  std::atomic<int> dripping_now{0};  // drippers that have sent their first byte
  std::vector<std::thread> drippers;
  for (int i = 0; i < 40; ++i) {
    drippers.emplace_back([&] {
      const std::string head = head_lines(port, "GET", "/drip") + "X-Drip: ";
      bool counted = false;
      while (!stop.load()) {
        Connection dripping(port);
        for (std::size_t at = 0; !stop.load() && dripping.send_text(head.substr(at % head.size(), 1)); ++at) {
          if (!counted) ++dripping_now;
          counted = true;
          std::this_thread::sleep_for(200ms);  // a dripping client's pace is the point
        }
      }
    });
  }
  EXPECT_TRUE(test_support::eventually([&] { return dripping_now.load() == 40; }));  // then joined below
  double slowest = 0;
  int answered = 0;
  for (int i = 0; i < 20; ++i) {
    const auto start = Clock::now();
    const auto reading = test_client::round_trip(port, request(port, "GET", "/status"));
    slowest = std::max(slowest, seconds_since(start));
    answered += reading.bytes == answer(200, "GET /status ") ? 1 : 0;
  }
  stop = true;
  for (std::thread& t : drippers) t.join();
  close(to_child[1]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(answered, 20);
  EXPECT_LT(slowest, 1.5);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
#endif

}  // namespace
}  // namespace server_test
