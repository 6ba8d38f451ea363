// on_game against a real game thread: a std::thread that ticks the simulated game, as the host does.
#include "plugin/on_game.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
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

// A loaded game, its handle as the plugin holds it, and a game thread ticking every millisecond until
// the fixture ends (it is joined even when an assertion failed).
class GameThread : public ::testing::Test {
 protected:
  GameThread()
      : game_(test_support::load_garage("{}")),
        handle_(std::make_shared<GameWrapper>(sim::game_wrapper(*game_))),
        game_thread_(*game_),
        thread_id_(game_thread_.id()) {}

  sim::GamePtr game_;
  std::shared_ptr<GameWrapper> handle_;
  std::shared_ptr<StopSignal> stop_ = std::make_shared<StopSignal>();
  test_support::GameThread game_thread_;
  std::thread::id thread_id_;
};

TEST_F(GameThread, JobResponsePassesUnchangedAndTheJobRunsOnTheGameThread) {
  std::thread::id ran_on;
  std::uintptr_t game_seen = 0;
  const http::Response response = on_game(handle_, stop_, [&](GameWrapper* game) {
    ran_on = std::this_thread::get_id();
    game_seen = game->memory_address;
    return http::Response{201, std::string("{\"x\":\"\\u0000\"}\n\0", 17)};
  });
  EXPECT_EQ(response.status, 201);
  EXPECT_EQ(response.body, std::string("{\"x\":\"\\u0000\"}\n\0", 17));
  EXPECT_EQ(ran_on, thread_id_);
  EXPECT_EQ(game_seen, handle_->memory_address);

  // A job's own error response is not the bridge's.
  const http::Response own_503 = on_game(handle_, stop_, [](GameWrapper*) {
    return http::Response{503, R"({"error":"The game hasn't loaded your presets yet."})"};
  });
  EXPECT_EQ(own_503.status, 503);
  EXPECT_EQ(own_503.body, R"({"error":"The game hasn't loaded your presets yet."})");
}

TEST_F(GameThread, ThrowingOrEmptyJobGives500AndTheGameThreadGoesOn) {
  struct Case {
    const char* name;
    GameJob job;
  };
  const Case cases[] = {
      {"std::exception", [](GameWrapper*) -> http::Response { throw std::runtime_error("boom"); }},
      {"bad_alloc", [](GameWrapper*) -> http::Response { throw std::bad_alloc(); }},
      {"not a standard exception", [](GameWrapper*) -> http::Response { throw 42; }},
      {"empty job", GameJob()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const http::Response response = on_game(handle_, stop_, c.job);
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(response.body, kFailedInside);
  }
  // The game thread survived every failure and still serves jobs.
  EXPECT_EQ(on_game(handle_, stop_, [](GameWrapper*) { return http::Response{200, "{}"}; }).status, 200);
}

TEST_F(GameThread, DroppedTaskGives503AfterTheTimeLimitAndFreesTheJob) {
  auto owned_by_job = std::make_shared<int>(0);
  sim::set_drop_tasks(*game_, true);
  const auto start = steady_clock::now();
  const http::Response response = on_game(handle_, stop_, [owned_by_job](GameWrapper*) {
    return http::Response{200, "{}"};
  });
  const auto waited = steady_clock::now() - start;
  EXPECT_EQ(response.status, 503);
  EXPECT_EQ(response.body, kNoAnswer);
  EXPECT_GE(waited, milliseconds(4900));
  EXPECT_EQ(owned_by_job.use_count(), 1);  // the dropped task and its copy of the job are gone
}

// Stalls the game thread from inside a tick, so a task posted next certainly lands behind the stall.
void stall_game_thread(GameWrapper& handle, sim::Game& game, milliseconds stall) {
  std::promise<void> stalled;
  handle.Execute([&game, &stalled, stall](GameWrapper*) {
    sim::stall_next_tick(game, stall);
    stalled.set_value();
  });
  stalled.get_future().wait();
}

// Waits (at most 15 s) until the game thread has run or dropped every queued task.
void wait_until_queue_is_empty(const sim::Game& game) {
  const auto give_up = steady_clock::now() + std::chrono::seconds(15);
  while (sim::queued_task_count(game) > 0 && steady_clock::now() < give_up)
    std::this_thread::sleep_for(milliseconds(10));
}

TEST_F(GameThread, LateTaskIsWithdrawnAfterFiveSecondsAndNeverRuns) {
  // Once an import answered 503 still created its preset when the game got to it.
  stall_game_thread(*handle_, *game_, milliseconds(6000));
  auto job_ran = std::make_shared<std::atomic<bool>>(false);
  const auto start = steady_clock::now();
  const http::Response response = on_game(handle_, stop_, [job_ran](GameWrapper*) {
    job_ran->store(true);
    return http::Response{200, "{}"};
  });
  const auto waited = steady_clock::now() - start;
  EXPECT_EQ(response.status, 503);
  EXPECT_EQ(response.body, kNoAnswer);
  EXPECT_GE(waited, milliseconds(4900));

  wait_until_queue_is_empty(*game_);
  EXPECT_EQ(sim::queued_task_count(*game_), 0u);
  EXPECT_FALSE(job_ran->load()) << "a withdrawn task ran its job";
  EXPECT_EQ(job_ran.use_count(), 1);  // the task and its copy of the job are gone
}

TEST_F(GameThread, StartedTaskIsWaitedForPastTheLimitAndGivesItsOwnAnswer) {
  std::promise<void> started;
  std::future<http::Response> response = std::async(std::launch::async, [&] {
    return on_game(handle_, stop_, [&started](GameWrapper*) {
      started.set_value();
      std::this_thread::sleep_for(milliseconds(5600));  // starts in time, ends after the 5-second limit
      return http::Response{200, R"({"late":true})"};
    });
  });
  started.get_future().wait();
  const http::Response answer = response.get();
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, R"({"late":true})");
}

TEST_F(GameThread, StopAnswersAWaitingRequestAtOnceAndWithdrawsItsTask) {
  struct Case {
    const char* name;
    bool drop_tasks;  // the host destroys the task unrun instead of running it after the stall
  };
  for (const Case c : {Case{"task run after the stall", false}, Case{"task destroyed unrun", true}}) {
    SCOPED_TRACE(c.name);
    auto stop = std::make_shared<StopSignal>();
    sim::set_drop_tasks(*game_, c.drop_tasks);
    if (!c.drop_tasks) stall_game_thread(*handle_, *game_, milliseconds(1500));
    auto job_ran = std::make_shared<std::atomic<bool>>(false);
    std::future<http::Response> response = std::async(std::launch::async, [&] {
      return on_game(handle_, stop, [job_ran](GameWrapper*) {
        job_ran->store(true);
        return http::Response{200, "{}"};
      });
    });
    std::this_thread::sleep_for(milliseconds(200));  // the request now waits for its task
    const auto raised = steady_clock::now();
    raise_stop(*stop);
    ASSERT_EQ(response.wait_for(std::chrono::seconds(3)), std::future_status::ready);
    EXPECT_LT(steady_clock::now() - raised, milliseconds(500));
    const http::Response answer = response.get();
    EXPECT_EQ(answer.status, 503);
    EXPECT_EQ(answer.body, kNoAnswer);

    sim::set_drop_tasks(*game_, false);
    wait_until_queue_is_empty(*game_);
    EXPECT_FALSE(job_ran->load()) << "a withdrawn task ran its job";
    EXPECT_EQ(job_ran.use_count(), 1);
  }
}

TEST_F(GameThread, StopDoesNotCutShortATaskThatHasStarted) {
  std::promise<void> started;
  std::future<http::Response> response = std::async(std::launch::async, [&] {
    return on_game(handle_, stop_, [&started](GameWrapper*) {
      started.set_value();
      std::this_thread::sleep_for(milliseconds(400));
      return http::Response{200, R"({"done":true})"};
    });
  });
  started.get_future().wait();
  raise_stop(*stop_);
  const http::Response answer = response.get();
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, R"({"done":true})");
}

}  // namespace

}  // namespace plugin
