// The game-thread bridge against a game thread that the test ticks by hand, so a task runs exactly
// when the test lets it; the test also plays the server's part: it waits for the wake-up, asks for the
// result, and gives up when the time limit has passed. The limit is short, so nothing waits seconds.
#include "plugin/game_bridge.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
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
constexpr milliseconds kLimit{100};

// The server's side of one pending answer: the wake-up it hands over, and its wait. The wake-up may
// still be running on the document writer's thread when the test is done with the answer, so what it
// touches is shared with it, as the server's wake-up line is.
class Waiter {
 public:
  explicit Waiter(http::Pending& pending) : pending_(pending) {
    pending_.notify_when_done([state = state_] {
      std::lock_guard<std::mutex> hold(state->mutex);
      state->woken = true;
      state->changed.notify_all();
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
      std::unique_lock<std::mutex> hold(state_->mutex);
      if (steady_clock::now() >= give_up_at) return {0, "the test gave up"};
      state_->changed.wait_until(hold, past_limit ? give_up_at : limit, [this] { return state_->woken; });
    }
  }

  bool woken() {
    std::lock_guard<std::mutex> hold(state_->mutex);
    return state_->woken;
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool woken = false;
  };

  http::Pending& pending_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

GamePart answer_with(http::Response response) {
  return [response](GameWrapper*) -> WorkerPart { return [response] { return response; }; };
}

// A loaded game, its handle as the plugin holds it, a bridge with a short limit, and a game thread
// that ticks when the test says (it is joined even when an assertion failed).
class Bridge : public ::testing::Test {
 protected:
  Bridge()
      : game_(test_support::load_garage("{}")),
        handle_(std::make_shared<GameWrapper>(sim::game_wrapper(*game_))),
        bridge_(handle_, stop_, kLimit),
        game_thread_(*game_) {}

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
  EXPECT_EQ(game_thread_.tick(), 1u);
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
  game_thread_.tick();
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
    game_thread_.tick();
    const http::Response response = Waiter(*pending).serve();
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(response.body, kFailedInside);
  }
  // A worker part that throws leaves through result(), where the gate's catch-all answers it.
  auto throwing = bridge_.post([](GameWrapper*) -> WorkerPart {
    return []() -> http::Response { throw std::runtime_error("worker"); };
  });
  Waiter waiter(*throwing);
  game_thread_.tick();
  ASSERT_TRUE(waiter.woken());
  EXPECT_THROW((void)throwing->result(), std::runtime_error);
  // The game thread survived every failure and still serves jobs.
  auto after = bridge_.post(answer_with({200, "{}"}));
  EXPECT_EQ(game_thread_.tick(), 1u);
  EXPECT_EQ(Waiter(*after).serve().status, 200);
}

TEST_F(Bridge, TaskNotStartedInTimeIsWithdrawnAndNeverRuns) {
  struct Case {
    const char* name;
    bool drop_tasks;  // the host destroys the task unrun instead of running it late
  };
  for (const Case c : {Case{"task run late", false}, Case{"task destroyed unrun", true}}) {
    SCOPED_TRACE(c.name);
    sim::set_drop_tasks(*game_, c.drop_tasks);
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
    EXPECT_EQ(game_thread_.tick(), c.drop_tasks ? 0u : 1u);  // the game thread reaches the task late
    EXPECT_FALSE(job_ran->load()) << "a withdrawn task ran its job";
    pending.reset();
    EXPECT_EQ(job_ran.use_count(), 1);  // the task and its copy of the job are gone
  }
}

TEST_F(Bridge, StartedTaskIsWaitedForPastTheLimitAndGivesItsOwnAnswer) {
  // The game part starts in time and ends only once the server has passed the limit.
  std::promise<void> started;
  std::promise<void> past_limit;
  auto pending = bridge_.post([&](GameWrapper*) -> WorkerPart {
    started.set_value();
    past_limit.get_future().wait();
    return [] { return http::Response{200, R"({"late":true})"}; };
  });
  Waiter waiter(*pending);
  std::future<std::size_t> ticking = game_thread_.start_tick();
  started.get_future().wait();
  EXPECT_FALSE(pending->give_up().has_value()) << "a started job is not given up at the limit";
  past_limit.set_value();
  EXPECT_EQ(ticking.get(), 1u);
  const http::Response answer = waiter.serve();
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, R"({"late":true})");
}

TEST_F(Bridge, StopWithdrawsAWaitingTaskAndNothingPostedAfterItRuns) {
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
  EXPECT_EQ(game_thread_.tick(), 1u) << "the task posted before the stop, and nothing posted after it";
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
  auto first = bridge_.post_shared(document);
  auto second = bridge_.post_shared(document);
  auto third = bridge_.post_shared(document);
  third->abandon();  // one reader leaves: the others still get the document
  Waiter first_waiter(*first);
  Waiter second_waiter(*second);
  EXPECT_NE(first->document(), 0u);
  EXPECT_EQ(first->document(), second->document()) << "one document named for the requests that share it";
  EXPECT_EQ(game_thread_.tick(), 0u) << "nothing posted before the server begins the document";
  second->begin();
  first->begin();  // any sharer may be asked; the job is posted once
  EXPECT_EQ(game_thread_.tick(), 1u) << "one task for the three requests";
  EXPECT_EQ(first_waiter.serve().body, "document 1");
  EXPECT_EQ(second_waiter.serve().body, "document 1");
  EXPECT_EQ(runs->load(), 1);
  EXPECT_EQ(first->result()->body, second->result()->body) << "one copy of the document for both";

  // An import (post) between two reads: the later read is a job of its own, run after the import.
  auto before = bridge_.post_shared(document);
  before->begin();
  auto import = bridge_.post(answer_with({200, "imported"}));
  EXPECT_EQ(import->document(), 0u) << "an import is posted at once and not counted as a document";
  auto after = bridge_.post_shared(document);
  EXPECT_NE(after->document(), before->document());
  after->begin();
  EXPECT_EQ(game_thread_.tick(), 3u);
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
  running->begin();
  std::future<std::size_t> ticking = game_thread_.start_tick();
  started.get_future().wait();
  auto late = bridge_.post_shared(document);
  late->begin();
  release.set_value();
  EXPECT_EQ(ticking.get(), 1u);
  EXPECT_EQ(game_thread_.tick(), 1u) << "the late request has a task of its own";
  EXPECT_EQ(Waiter(*running).serve().body, "running");
  EXPECT_EQ(Waiter(*late).serve().body, "document 4");
}

// The server may begin a document through a request it then gives up on in the same pass (both
// were due); the requests that share the job and still wait get their document all the same.
TEST_F(Bridge, ADocumentBegunThroughARequestGivenUpOnReachesTheOthers) {
  auto given_up = bridge_.post_shared(answer_with({200, "the document"}));
  auto still_waiting = bridge_.post_shared(answer_with({200, "another"}));
  ASSERT_EQ(given_up->document(), still_waiting->document());
  Waiter waiter(*still_waiting);
  const std::optional<http::SharedResponse> answer = given_up->give_up();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->status, 503);
  given_up->begin();
  EXPECT_EQ(game_thread_.tick(), 1u) << "the job was posted for the request still waiting";
  EXPECT_EQ(waiter.serve().body, "the document");
}

// The one waiting request leaves (its connection reset): the job is withdrawn and never runs; left
// before the server began it, it is never even posted. A document begun after the stop is never
// posted either, and its request gets the 503.
TEST_F(Bridge, AbandonedTaskNeverRuns) {
  auto job_ran = std::make_shared<std::atomic<bool>>(false);
  const GamePart part = [job_ran](GameWrapper*) -> WorkerPart {
    job_ran->store(true);
    return [] { return http::Response{200, "{}"}; };
  };
  auto begun = bridge_.post_shared(part);
  begun->begin();
  begun->abandon();
  EXPECT_EQ(game_thread_.tick(), 1u);

  auto never_begun = bridge_.post_shared(part);
  never_begun->abandon();
  never_begun->begin();
  EXPECT_EQ(game_thread_.tick(), 0u);

  auto after_stop = bridge_.post_shared(part);
  {
    std::lock_guard<std::mutex> hold(stop_->mutex);
    stop_->stopped = true;
  }
  after_stop->begin();
  EXPECT_EQ(game_thread_.tick(), 0u);
  const std::optional<http::SharedResponse> answer = after_stop->give_up();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->status, 503);
  EXPECT_FALSE(job_ran->load());
}

}  // namespace

}  // namespace plugin
