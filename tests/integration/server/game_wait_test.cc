// The server with the plugin's route table and game-thread bridge over a simulated game whose game
// thread the test ticks by hand (a game thread that is not ticked is a stalled one): requests that
// need the game are parked while everything else is answered at once, shared GET /presets documents,
// a reset while parked, and a stop with parked requests. Real sockets on 127.0.0.1; a document's fair
// chance is met by advancing a test clock; the real times measured are generous bounds on
// behaviour, not speed goals.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "plugin/game_bridge.h"
#include "plugin/route_request.h"
#include "pluginsdk/sim/game_control.h"
#include "presets/presets_document.h"
#include "server_fixture.h"
#include "support/eventually.h"
#include "support/game_thread.h"
#include "support/garage.h"
#include "support/manual_clock.h"
#include "test_client.h"

namespace server_test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test_client::Connection;
using test_support::eventually;

const std::string kNoAnswer = R"({"error":"The game didn't answer."})";

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A request's pending answer as the server holds it, counting the requests the server let go of
// (abandoned, or dropped): what the test watches to know the server saw a client leave.
class WatchedPending final : public http::Pending {
 public:
  WatchedPending(std::shared_ptr<http::Pending> inner, std::shared_ptr<std::atomic<int>> released)
      : inner_(std::move(inner)), released_(std::move(released)) {}
  ~WatchedPending() override { release(); }
  WatchedPending(const WatchedPending&) = delete;
  WatchedPending& operator=(const WatchedPending&) = delete;

  std::int64_t time_limit_ms() const override { return inner_->time_limit_ms(); }
  void notify_when_done(std::function<void()> wake) override { inner_->notify_when_done(std::move(wake)); }
  std::optional<http::SharedResponse> result() override { return inner_->result(); }
  std::optional<http::SharedResponse> give_up() override { return inner_->give_up(); }
  std::uint64_t document() const override { return inner_->document(); }
  void begin() override { inner_->begin(); }
  void abandon() override {
    inner_->abandon();
    release();
  }

 private:
  void release() {
    if (!released_now_) ++*released_;
    released_now_ = true;
  }

  std::shared_ptr<http::Pending> inner_;
  std::shared_ptr<std::atomic<int>> released_;
  bool released_now_ = false;
};

// A game with the sample-like garage of tests/fixtures, a game thread (ticked by hand unless
// `ticking` says otherwise), and a server whose handler is the plugin's route table over a bridge
// with a `limit`.
struct GameServer {
  sim::GamePtr game = test_support::load_fixture("export_presets.json");
  std::shared_ptr<GameWrapper> handle = std::make_shared<GameWrapper>(sim::game_wrapper(*game));
  std::shared_ptr<plugin::StopSignal> stop = std::make_shared<plugin::StopSignal>();
  std::shared_ptr<plugin::GameBridge> bridge;
  test_support::Ticking ticking;
  test_support::GameThread game_thread;
  std::unique_ptr<RunningServer> running;

  explicit GameServer(std::chrono::milliseconds limit, http::Handler handler = nullptr,
                      test_support::Ticking ticking_ = test_support::Ticking::by_hand,
                      http::ServerOptions options = {})
      : ticking(ticking_), game_thread(*game, ticking_) {
    bridge = std::make_shared<plugin::GameBridge>(handle, stop, limit);
    if (!handler) {
      handler = [bridge = bridge](const http::Request& r) { return plugin::route_request(*bridge, r); };
    }
    running = std::make_unique<RunningServer>(std::move(handler), std::move(options));
  }
  ~GameServer() {
    plugin::raise_stop(*stop);  // as the plugin does before it stops its server
    running.reset();
  }

  std::uint16_t port() const { return running->port; }

  // The document the game gives now, read on the game thread. REQUIRES: nothing else is queued.
  std::string document() {
    std::promise<std::string> out;
    handle->Execute([&out](GameWrapper* g) { out.set_value(presets::presets_document(g).body); });
    if (ticking == test_support::Ticking::by_hand) game_thread.tick();
    return out.get_future().get();
  }
};

// Once, a GET /status waited behind three GET /presets for the stalled game thread: 11.7 s.
TEST(ServerGameWait, StatusIsAnsweredAtOnceWhileTheGameThreadStalls) {
  GameServer server(800ms);  // never ticked: the game thread stands still
  std::vector<std::future<test_client::Reading>> presets;
  for (int i = 0; i < 3; ++i) {
    presets.push_back(std::async(std::launch::async, [port = server.port()] {
      return test_client::round_trip(port, request(port, "GET", "/presets"));
    }));
  }
  // The three share one task: once it is queued, at least one of them is parked.
  ASSERT_TRUE(server.game_thread.wait_until_queued(1));
  const auto start = Clock::now();
  const auto status = test_client::round_trip(server.port(), request(server.port(), "GET", "/status"));
  EXPECT_LT(seconds_since(start), 0.5);
  EXPECT_EQ(status.bytes.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << status.bytes;
  for (auto& reply : presets) {
    EXPECT_EQ(reply.get().bytes, answer(503, kNoAnswer));
  }
}

// A client that asks for a large document and never reads it holds the only document allowed in
// flight: a later request's document is not read while it does, and once the held answer has had
// its fair chance (2 s) it is let go and the later request gets a document read after it arrived.
TEST(ServerGameWait, ADocumentHeldByASilentReaderIsLetGoForAWaitingRequest) {
  http::ConnectionLimits limits;
  limits.documents = 1;
  const auto clock = std::make_shared<test_support::ManualClock>();
  auto runs = std::make_shared<std::atomic<int>>(0);
  auto handled = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<plugin::GameBridge> bridge;
  // Far more than the sockets' buffers take, so an answer nobody reads stays unfinished.
  const std::size_t size = std::size_t{32} << 20;
  GameServer server(
      3000ms,
      [&bridge, runs, handled, size](const http::Request& r) -> http::Reply {
        if (r.path == "/status") return echo(r);  // what settle asks
        ++*handled;
        return bridge->post_shared([runs, size](GameWrapper*) -> plugin::WorkerPart {
          const int run = ++*runs;
          return [run, size] { return http::Response{200, std::string(size, static_cast<char>('0' + run))}; };
        });
      },
      test_support::Ticking::by_hand, on_clock(clock, limits));
  bridge = server.bridge;

  Connection silent(server.port());
  ASSERT_TRUE(silent.send_text(request(server.port(), "GET", "/presets")));
  ASSERT_TRUE(server.game_thread.wait_until_queued(1));
  ASSERT_EQ(server.game_thread.tick(), 1u);
  // Its answer is being written: the first bytes are here, and it reads nothing more.
  ASSERT_EQ(silent.read_bytes(1, 10s).size(), 1u);
  auto honest = std::async(std::launch::async, [port = server.port()] {
    return test_client::round_trip(port, request(port, "GET", "/presets"));
  });
  ASSERT_TRUE(eventually([&] { return handled->load() == 2; }));
  clock->advance(1999);
  ASSERT_TRUE(settle(server.port()));
  // A document begun is a task queued for the game thread at once.
  EXPECT_EQ(sim::queued_task_count(*server.game), 0u)
      << "a second document was begun while the only one allowed was held";
  clock->advance(1);
  ASSERT_TRUE(server.game_thread.wait_until_queued(1));
  EXPECT_EQ(server.game_thread.tick(), 1u);
  const test_client::Reading reading = honest.get();
  const std::string expected = answer(200, std::string(size, '2'));
  EXPECT_EQ(reading.bytes.size(), expected.size()) << reading.bytes.substr(0, 200);
  EXPECT_TRUE(reading.bytes == expected)
      << "the waiting request's whole answer, from a document read after it";
  EXPECT_EQ(runs->load(), 2);
  const test_client::Reading held = silent.read_until_closed(2000ms);
  EXPECT_LT(held.bytes.size(), size) << "the silent reader's answer was let go";
  EXPECT_EQ(http::read_refusals(server.running->server->refusals()).let_go, 1u);
}

// Once, 20 clients looping GET /presets held GET /status at a p99 of 2.1 s.
TEST(ServerGameWait, StatusStaysPromptBesideLoopingReaders) {
  GameServer server(5000ms, nullptr, test_support::Ticking::every_millisecond);
  const std::string expected = answer(200, server.document());
  std::atomic<bool> stop{false};
  std::atomic<int> wrong{0};
  std::atomic<int> answered{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 20; ++i) {
    readers.emplace_back([&, port = server.port()] {
      while (!stop.load()) {
        const auto reading = test_client::round_trip(port, request(port, "GET", "/presets"));
        if (reading.bytes == expected) {
          ++answered;
        } else {
          ++wrong;
        }
      }
    });
  }
  double slowest = 0;
  for (int i = 0; i < 50; ++i) {
    const auto start = Clock::now();
    const auto status = test_client::round_trip(server.port(), request(server.port(), "GET", "/status"));
    slowest = std::max(slowest, seconds_since(start));
    EXPECT_EQ(status.bytes.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << status.bytes;
    std::this_thread::sleep_for(10ms);  // a page's pace between its requests
  }
  stop = true;
  for (std::thread& t : readers) t.join();
  EXPECT_LT(slowest, 1.0);
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_GT(answered.load(), 0);
}

// Once, GET /status waited while the worker wrote each large document's text (under Wine, a soak
// with a 13-MB document saw a p99 of 67 ms): the text is now written beside the worker, which goes on
// answering.
TEST(ServerGameWait, StatusIsAnsweredWhileADocumentIsWritten) {
  std::shared_ptr<plugin::GameBridge> bridge;
  auto writing = std::make_shared<std::promise<void>>();
  auto release = std::make_shared<std::promise<void>>();
  std::shared_future<void> released = release->get_future().share();
  GameServer server(
      3000ms,
      [&bridge, writing, released](const http::Request& r) -> http::Reply {
        if (r.path == "/status") return plugin::route_request(*bridge, r);
        return bridge->post_shared([writing, released](GameWrapper*) -> plugin::WorkerPart {
          return [writing, released] {
            writing->set_value();
            released.wait_for(10s);  // the text takes as long as the test says
            return http::Response{200, "the document"};
          };
        });
      },
      test_support::Ticking::every_millisecond);
  bridge = server.bridge;

  auto presets = std::async(std::launch::async, [port = server.port()] {
    return test_client::round_trip(port, request(port, "GET", "/presets"));
  });
  ASSERT_EQ(writing->get_future().wait_for(10s), std::future_status::ready) << "the text was never begun";
  auto status = std::async(std::launch::async, [port = server.port()] {
    return test_client::round_trip(port, request(port, "GET", "/status"));
  });
  const bool answered_while_writing = status.wait_for(5s) == std::future_status::ready;
  release->set_value();
  EXPECT_TRUE(answered_while_writing) << "GET /status waited for the document's text";
  EXPECT_EQ(status.get().bytes.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
  EXPECT_EQ(presets.get().bytes, answer(200, "the document"));
}

// Clients that reset while their request is parked are dropped: their task is withdrawn and never
// runs, while a request that shares the task with a client still waiting gets its answer.
TEST(ServerGameWait, AResetWhileParkedWithdrawsTheTask) {
#ifdef _WIN32
  // Under Wine the worker did not see these resets while the request was parked (the task ran); not
  // yet understood, so the case runs on POSIX only for now.
  GTEST_SKIP() << "a reset while parked is not seen under Wine";
#endif
  auto runs = std::make_shared<std::atomic<int>>(0);
  auto handled = std::make_shared<std::atomic<int>>(0);
  auto released = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<plugin::GameBridge> bridge;
  GameServer server(3000ms, [&bridge, runs, handled, released](const http::Request& r) -> http::Reply {
    auto pending = bridge->post_shared([runs, path = r.path](GameWrapper*) -> plugin::WorkerPart {
      ++*runs;
      return [path] { return http::Response{200, "ran for " + path}; };
    });
    ++*handled;
    return std::shared_ptr<http::Pending>(std::make_shared<WatchedPending>(std::move(pending), released));
  });
  bridge = server.bridge;

  {
    Connection leaving(server.port());
    ASSERT_TRUE(leaving.send_text(request(server.port(), "GET", "/gone")));
    ASSERT_TRUE(server.game_thread.wait_until_queued(1));  // parked
    leaving.reset();
  }
  ASSERT_TRUE(eventually([&] { return released->load() == 1; })) << "the server never saw the reset";
  EXPECT_EQ(server.game_thread.tick(), 1u);  // the game thread reaches the task late
  EXPECT_EQ(runs->load(), 0) << "a withdrawn task ran";

  auto staying = std::async(std::launch::async, [port = server.port()] {
    return test_client::round_trip(port, request(port, "GET", "/first"));
  });
  ASSERT_TRUE(server.game_thread.wait_until_queued(1));
  {
    Connection leaving(server.port());
    ASSERT_TRUE(leaving.send_text(request(server.port(), "GET", "/second")));
    ASSERT_TRUE(eventually([&] { return handled->load() == 3; })) << "/second was never parked";
    leaving.reset();
  }
  ASSERT_TRUE(eventually([&] { return released->load() == 2; })) << "the server never saw the reset";
  EXPECT_EQ(server.game_thread.tick(), 1u);
  EXPECT_EQ(staying.get().bytes, answer(200, "ran for /first"));
  EXPECT_EQ(runs->load(), 1);
}

// The plugin's unload: the stop is raised, then the server destroyed; a parked request is answered
// 503 at once and its task never runs.
TEST(ServerGameWait, StoppingAnswersParkedRequestsAtOnce) {
  auto server = std::make_unique<GameServer>(5000ms);
  const std::uint16_t port = server->port();
  auto parked = std::async(std::launch::async, [port] {
    return test_client::round_trip(port, request(port, "POST", "/import", "name X\nitem 0 0 23 0 0 0\n"));
  });
  ASSERT_TRUE(server->game_thread.wait_until_queued(1));  // parked
  const auto start = Clock::now();
  plugin::raise_stop(*server->stop);
  server->running.reset();
  EXPECT_LT(seconds_since(start), 0.5);
  EXPECT_EQ(parked.get().bytes, answer(503, kNoAnswer));
  EXPECT_EQ(server->game_thread.tick(), 1u);  // the game thread reaches the withdrawn task late
  EXPECT_EQ(server->document().find("\"name\":\"X\""), std::string::npos) << "the withdrawn import ran";
}

}  // namespace
}  // namespace server_test
