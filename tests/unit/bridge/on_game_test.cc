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
  test_support::GameThread game_thread_;
  std::thread::id thread_id_;
};

TEST_F(GameThread, JobResponsePassesUnchangedAndTheJobRunsOnTheGameThread) {
  std::thread::id ran_on;
  std::uintptr_t game_seen = 0;
  const http::Response response = on_game(handle_, [&](GameWrapper* game) {
    ran_on = std::this_thread::get_id();
    game_seen = game->memory_address;
    return http::Response{201, std::string("{\"x\":\"\\u0000\"}\n\0", 17)};
  });
  EXPECT_EQ(response.status, 201);
  EXPECT_EQ(response.body, std::string("{\"x\":\"\\u0000\"}\n\0", 17));
  EXPECT_EQ(ran_on, thread_id_);
  EXPECT_EQ(game_seen, handle_->memory_address);

  // A job's own error response is not the bridge's.
  const http::Response own_503 = on_game(handle_, [](GameWrapper*) {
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
    const http::Response response = on_game(handle_, c.job);
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(response.body, kFailedInside);
  }
  // The game thread survived every failure and still serves jobs.
  EXPECT_EQ(on_game(handle_, [](GameWrapper*) { return http::Response{200, "{}"}; }).status, 200);
}

TEST_F(GameThread, DroppedTaskGives503AfterTheTimeLimitAndFreesTheJob) {
  auto owned_by_job = std::make_shared<int>(0);
  sim::set_drop_tasks(*game_, true);
  const auto start = steady_clock::now();
  const http::Response response = on_game(handle_, [owned_by_job](GameWrapper*) { return http::Response{200, "{}"}; });
  const auto waited = steady_clock::now() - start;
  EXPECT_EQ(response.status, 503);
  EXPECT_EQ(response.body, kNoAnswer);
  EXPECT_GE(waited, milliseconds(4900));
  EXPECT_EQ(owned_by_job.use_count(), 1);  // the dropped task and its copy of the job are gone
}

TEST_F(GameThread, LateTaskGives503AfterFiveSecondsThenRunsInFullOnItsOwnData) {
  // Stall the game thread from inside a tick, so the bridge's task certainly lands behind the stall.
  std::promise<void> stalled;
  handle_->Execute([this, &stalled](GameWrapper*) {
    sim::stall_next_tick(*game_, milliseconds(6000));
    stalled.set_value();
  });
  stalled.get_future().wait();

  auto job_done = std::make_shared<std::atomic<bool>>(false);
  auto body = std::make_shared<std::string>(1000, 'x');  // data the job owns, read when it runs late
  const auto start = steady_clock::now();
  const http::Response response = on_game(handle_, [job_done, body](GameWrapper*) {
    http::Response late{200, *body};
    job_done->store(true);
    return late;
  });
  const auto waited = steady_clock::now() - start;
  EXPECT_EQ(response.status, 503);
  EXPECT_EQ(response.body, kNoAnswer);
  EXPECT_GE(waited, milliseconds(4900));
  EXPECT_FALSE(job_done->load());

  body.reset();  // only the queued task keeps the job's data now
  const auto give_up = steady_clock::now() + std::chrono::seconds(10);
  while (!job_done->load() && steady_clock::now() < give_up) std::this_thread::sleep_for(milliseconds(10));
  EXPECT_TRUE(job_done->load());
  // Wait for the task to be destroyed too, so its share of the slot is released inside this test.
  while (job_done.use_count() > 1 && steady_clock::now() < give_up) std::this_thread::sleep_for(milliseconds(10));
  EXPECT_EQ(job_done.use_count(), 1);
}

}  // namespace
