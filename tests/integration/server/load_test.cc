// Load with faults: valid clients keep one worker busy while other connections sit idle or trickle
// bytes. Bounded in count (2,000 requests, 8 faulty connections) and in time (the idle connections
// are each closed after 3 s of silence, one after another).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server_fixture.h"
#include "test_client.h"

namespace server_test {
namespace {

using namespace std::chrono_literals;
using test_client::Connection;

constexpr int kClients = 4;
constexpr int kRequestsPerClient = 500;

// Sends `text` a few bytes at a time, as a slow or stalled client would.
bool trickle(Connection& connection, std::string_view text, std::size_t step) {
  for (std::size_t at = 0; at < text.size(); at += step) {
    if (!connection.send_text(text.substr(at, step))) return false;
    std::this_thread::sleep_for(20ms);  // a slow client's pace is the point
  }
  return true;
}

struct Failures {
  std::mutex mutex;
  std::vector<std::string> notes;
  void add(std::string note) {
    std::lock_guard<std::mutex> lock(mutex);
    if (notes.size() < 10) notes.push_back(std::move(note));
  }
};

TEST(ServerLoad, ValidRequestsAreAllAnsweredBesideIdleAndTricklingConnections) {
  const int descriptors_before = test_client::open_descriptor_count();
  Failures failures;
  std::atomic<int> answered{0};
  {
    RunningServer running;
    ASSERT_EQ(running.server->error(), "");
    const std::uint16_t port = running.port;

    std::promise<void> idle_opened;
    std::promise<void> trickle_opened;
    std::thread idle_thread([&] {
      for (int i = 0; i < 3; ++i) {
        Connection idle(port);
        if (i == 0) idle_opened.set_value();
        const auto reading = idle.read_until_closed(30s);
        if (!reading.closed_by_peer || !reading.bytes.empty())
          failures.add("idle connection " + std::to_string(i));
      }
    });
    std::thread trickle_thread([&] {
      const std::string head = head_lines(port, "GET", "/slow");
      {
        // Part of a head, then silence: closed with no answer.
        Connection stalled(port);
        trickle_opened.set_value();
        trickle(stalled, head.substr(0, 20), 4);
        const auto reading = stalled.read_until_closed(30s);
        if (!reading.closed_by_peer || !reading.bytes.empty()) failures.add("stalled head");
      }
      for (int i = 0; i < 2; ++i) {
        // Part of a head, then the client goes away.
        Connection leaving(port);
        trickle(leaving, head.substr(0, 30), 5);
      }
      for (int i = 0; i < 2; ++i) {
        // A whole request, slowly: answered like any other.
        Connection slow(port);
        const std::string text = request(port, "POST", "/slow", "trickled body " + std::to_string(i));
        trickle(slow, text, 16);
        const auto reading = slow.read_until_closed(30s);
        if (reading.bytes != answer(200, "POST /slow trickled body " + std::to_string(i))) {
          failures.add("trickled request " + std::to_string(i) + ": " + reading.bytes);
        }
      }
    });

    idle_opened.get_future().wait();
    trickle_opened.get_future().wait();
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
      clients.emplace_back([&, c] {
        for (int i = 0; i < kRequestsPerClient; ++i) {
          const std::string path = "/c" + std::to_string(c) + "/" + std::to_string(i);
          const auto reading = test_client::round_trip(port, request(port, "GET", path));
          if (reading.closed_by_peer && reading.bytes == answer(200, "GET " + path + " ")) {
            ++answered;
          } else {
            failures.add(path + ": " + reading.bytes.substr(0, 200));
          }
        }
      });
    }
    for (std::thread& t : clients) t.join();
    idle_thread.join();
    trickle_thread.join();

    const auto stop_start = std::chrono::steady_clock::now();
    running.server.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - stop_start, 1s);
  }
  EXPECT_EQ(answered.load(), kClients * kRequestsPerClient);
  for (const std::string& note : failures.notes) ADD_FAILURE() << note;
  if (descriptors_before >= 0) {
    EXPECT_EQ(test_client::open_descriptor_count(), descriptors_before);
  }
}

}  // namespace
}  // namespace server_test
