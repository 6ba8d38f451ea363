// The game-thread bridge against a real game thread (a std::thread that ticks the simulated game, as
// the host does), with the test playing the server's part: it waits for the wake-up, asks for the
// result, and gives up when the time limit has passed. Limits are short, so nothing waits seconds.
#include "plugin/on_game.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "pluginsdk/sim/game_control.h"
#include "pluginsdk/sim/garage.h"
#include "support/game_thread.h"
#include "support/garage.h"

namespace plugin {

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

const std::string kFailedInside = R"({"error":"The plugin failed inside the game."})";
const std::string kNoAnswer = R"({"error":"The game didn't answer."})";
constexpr milliseconds kLimit{300};

// The server's side of one pending answer: the wake-up it hands over, and its wait.
class Waiter {
 public:
  explicit Waiter(http::Pending& pending) : pending_(pending) {
    pending_.notify_when_done([this] {
      std::lock_guard<std::mutex> hold(mutex_);
      woken_ = true;
      changed_.notify_all();
    });
  }

  // As the server does: the result once woken, else the give-up answer at the time limit; a started
  // job is waited for (at most `patience`).
  http::Response serve(milliseconds patience = milliseconds(10000)) {
    const auto limit = steady_clock::now() + milliseconds(pending_.time_limit_ms());
    const auto give_up_at = steady_clock::now() + patience;
    bool past_limit = false;
    for (;;) {
      if (auto result = pending_.result()) return {result->status, *result->body};
      if (!past_limit && steady_clock::now() >= limit) {
        past_limit = true;
        if (auto answer = pending_.give_up()) return {answer->status, *answer->body};
      }
      std::unique_lock<std::mutex> hold(mutex_);
      if (steady_clock::now() >= give_up_at) return {0, "the test gave up"};
      changed_.wait_until(hold, past_limit ? give_up_at : limit, [this] { return woken_; });
    }
  }

  bool woken() {
    std::lock_guard<std::mutex> hold(mutex_);
    return woken_;
  }

 private:
  http::Pending& pending_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool woken_ = false;
};

GamePart answer_with(http::Response response) {
  return [response](GameWrapper*) -> WorkerPart { return [response] { return response; }; };
}

// A loaded game, its handle as the plugin holds it, a bridge with a short limit, and a game thread
// ticking every millisecond until the fixture ends (it is joined even when an assertion failed).
class Bridge : public ::testing::Test {
 protected:
  Bridge()
      : game_(test_support::load_garage("{}")),
        handle_(std::make_shared<GameWrapper>(sim::game_wrapper(*game_))),
        bridge_(handle_, stop_, kLimit),
        game_thread_(*game_) {}

  // Stalls the game thread from inside a tick, so a task posted next certainly lands behind it.
  void stall_game_thread(milliseconds stall) {
    std::promise<void> stalled;
    handle_->Execute([this, &stalled, stall](GameWrapper*) {
      sim::stall_next_tick(*game_, stall);
      stalled.set_value();
    });
    stalled.get_future().wait();
  }

  // Waits (at most 10 s) until the game thread has run or dropped every queued task.
  void wait_until_queue_is_empty() {
    const auto give_up = steady_clock::now() + std::chrono::seconds(10);
    while (sim::queued_task_count(*game_) > 0 && steady_clock::now() < give_up)
      std::this_thread::sleep_for(milliseconds(5));
  }

  sim::GamePtr game_;
  std::shared_ptr<GameWrapper> handle_;
  std::shared_ptr<StopSignal> stop_ = std::make_shared<StopSignal>();
  GameBridge bridge_;
  test_support::GameThread game_thread_;
};

TEST_F(Bridge, GamePartRunsOnTheGameThreadAndWorkerPartOnTheCaller) {
  std::thread::id game_part_on;
  std::thread::id worker_part_on;
  std::uintptr_t game_seen = 0;
  const std::string body("{\"x\":\"\\u0000\"}\n\0", 17);
  auto pending = bridge_.post([&](GameWrapper* game) -> WorkerPart {
    game_part_on = std::this_thread::get_id();
    game_seen = game->GetUserLoadoutSave().memory_address;
    return [&] {
      worker_part_on = std::this_thread::get_id();
      return http::Response{201, body};
    };
  });
  Waiter waiter(*pending);
  const http::Response response = waiter.serve();
  EXPECT_EQ(response.status, 201);
  EXPECT_EQ(response.body, body);
  EXPECT_TRUE(waiter.woken()) << "the finished job woke the server";
  EXPECT_EQ(game_part_on, game_thread_.id());
  EXPECT_EQ(worker_part_on, std::this_thread::get_id());
  EXPECT_NE(game_seen, 0u);
  EXPECT_EQ(game_seen, handle_->GetUserLoadoutSave().memory_address);

  // A job's own error response is not the bridge's.
  auto own = bridge_.post(answer_with({503, R"({"error":"The game hasn't loaded your presets yet."})"}));
  EXPECT_EQ(Waiter(*own).serve().body, R"({"error":"The game hasn't loaded your presets yet."})");
}

TEST_F(Bridge, ThrowingOrEmptyGamePartGives500AndTheGameThreadGoesOn) {
  struct Case {
    const char* name;
    GamePart part;
  };
  const Case cases[] = {
      {"std::exception", [](GameWrapper*) -> WorkerPart { throw std::runtime_error("boom"); }},
      {"bad_alloc", [](GameWrapper*) -> WorkerPart { throw std::bad_alloc(); }},
      {"not a standard exception", [](GameWrapper*) -> WorkerPart { throw 42; }},
      {"empty game part", GamePart()},
      {"empty worker part", [](GameWrapper*) { return WorkerPart(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto pending = bridge_.post(c.part);
    const http::Response response = Waiter(*pending).serve();
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(response.body, kFailedInside);
  }
  // A worker part that throws leaves through result(), where the gate's catch-all answers it.
  auto throwing = bridge_.post([](GameWrapper*) -> WorkerPart {
    return []() -> http::Response { throw std::runtime_error("worker"); };
  });
  Waiter waiter(*throwing);
  while (!waiter.woken()) std::this_thread::sleep_for(milliseconds(1));
  EXPECT_THROW((void)throwing->result(), std::runtime_error);
  // The game thread survived every failure and still serves jobs.
  auto after = bridge_.post(answer_with({200, "{}"}));
  EXPECT_EQ(Waiter(*after).serve().status, 200);
}

TEST_F(Bridge, TaskNotStartedInTimeIsWithdrawnAndNeverRuns) {
  struct Case {
    const char* name;
    bool drop_tasks;  // the host destroys the task unrun instead of running it after the stall
  };
  for (const Case c : {Case{"task run after the stall", false}, Case{"task destroyed unrun", true}}) {
    SCOPED_TRACE(c.name);
    sim::set_drop_tasks(*game_, c.drop_tasks);
    if (!c.drop_tasks) stall_game_thread(kLimit * 3);
    auto job_ran = std::make_shared<std::atomic<bool>>(false);
    auto pending = bridge_.post([job_ran](GameWrapper*) -> WorkerPart {
      job_ran->store(true);
      return [] { return http::Response{200, "{}"}; };
    });
    const auto start = steady_clock::now();
    const http::Response response = Waiter(*pending).serve();
    EXPECT_EQ(response.status, 503);
    EXPECT_EQ(response.body, kNoAnswer);
    EXPECT_GE(steady_clock::now() - start, kLimit - milliseconds(20));

    sim::set_drop_tasks(*game_, false);
    wait_until_queue_is_empty();
    EXPECT_FALSE(job_ran->load()) << "a withdrawn task ran its job";
    pending.reset();
    EXPECT_EQ(job_ran.use_count(), 1);  // the task and its copy of the job are gone
  }
}

TEST_F(Bridge, StartedTaskIsWaitedForPastTheLimitAndGivesItsOwnAnswer) {
  auto pending = bridge_.post([](GameWrapper*) -> WorkerPart {
    std::this_thread::sleep_for(kLimit * 2);  // starts in time, ends after the limit
    return [] { return http::Response{200, R"({"late":true})"}; };
  });
  const http::Response answer = Waiter(*pending).serve();
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, R"({"late":true})");
}

TEST_F(Bridge, StopWithdrawsAWaitingTaskAndNothingPostedAfterItRuns) {
  stall_game_thread(kLimit);
  auto job_ran = std::make_shared<std::atomic<int>>(0);
  const GamePart count = [job_ran](GameWrapper*) -> WorkerPart {
    ++*job_ran;
    return [] { return http::Response{200, "{}"}; };
  };
  auto waiting = bridge_.post(count);
  raise_stop(*stop_);
  auto after_stop = bridge_.post(count);
  for (http::Pending* pending : {waiting.get(), after_stop.get()}) {
    const auto answer = pending->give_up();  // what the stopping server does
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->status, 503);
    EXPECT_EQ(*answer->body, kNoAnswer);
  }
  wait_until_queue_is_empty();
  EXPECT_EQ(job_ran->load(), 0) << "a task ran after the stop";
}

// GET /presets requests that arrive while one is waiting share its job and its one document; none
// joins a job that has started, nor one posted before another request's job.
TEST_F(Bridge, SharedJobsAreJoinedOnlyWhileWaiting) {
  auto runs = std::make_shared<std::atomic<int>>(0);
  const GamePart document = [runs](GameWrapper*) -> WorkerPart {
    const int run = ++*runs;
    return [run] { return http::Response{200, "document " + std::to_string(run)}; };
  };
  stall_game_thread(milliseconds(100));
  auto first = bridge_.post_shared(document);
  auto second = bridge_.post_shared(document);
  auto third = bridge_.post_shared(document);
  third->abandon();  // one reader leaves: the others still get the document
  Waiter first_waiter(*first);
  Waiter second_waiter(*second);
  EXPECT_EQ(first_waiter.serve().body, "document 1");
  EXPECT_EQ(second_waiter.serve().body, "document 1");
  EXPECT_EQ(runs->load(), 1);
  EXPECT_EQ(first->result()->body, second->result()->body) << "one copy of the document for both";

  // An import (post) between two reads: the later read is a job of its own, run after the import.
  stall_game_thread(milliseconds(100));
  auto before = bridge_.post_shared(document);
  auto import = bridge_.post(answer_with({200, "imported"}));
  auto after = bridge_.post_shared(document);
  EXPECT_EQ(Waiter(*before).serve().body, "document 2");
  EXPECT_EQ(Waiter(*import).serve().body, "imported");
  EXPECT_EQ(Waiter(*after).serve().body, "document 3");

  // A job that has started is not joined.
  std::promise<void> started;
  std::promise<void> release;
  auto running = bridge_.post_shared([&](GameWrapper*) -> WorkerPart {
    started.set_value();
    release.get_future().wait();
    return [] { return http::Response{200, "running"}; };
  });
  started.get_future().wait();
  auto late = bridge_.post_shared(document);
  release.set_value();
  EXPECT_EQ(Waiter(*running).serve().body, "running");
  EXPECT_EQ(Waiter(*late).serve().body, "document 4");
}

// The one waiting request leaves (its connection reset): the job is withdrawn and never runs.
TEST_F(Bridge, AbandonedTaskNeverRuns) {
  stall_game_thread(milliseconds(100));
  auto job_ran = std::make_shared<std::atomic<bool>>(false);
  auto pending = bridge_.post_shared([job_ran](GameWrapper*) -> WorkerPart {
    job_ran->store(true);
    return [] { return http::Response{200, "{}"}; };
  });
  pending->abandon();
  wait_until_queue_is_empty();
  EXPECT_FALSE(job_ran->load());
}

}  // namespace

}  // namespace plugin
