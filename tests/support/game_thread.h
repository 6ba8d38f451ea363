// Plays the game thread of a simulated game in a test. By hand (the default), the thread runs a tick
// only when the test asks, so a queued task waits exactly until the test lets it run; every
// millisecond, it ticks on its own as the host does, for tests that load the server. Made, used and
// destroyed on the test thread; the thread is joined even when an assertion failed.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include "pluginsdk/sim/garage.h"

namespace test_support {

enum class Ticking { by_hand, every_millisecond };

class GameThread {
 public:
  // Returns once the thread runs. REQUIRES: `game` outlives this object.
  explicit GameThread(sim::Game& game, Ticking ticking = Ticking::by_hand);
  ~GameThread();
  GameThread(const GameThread&) = delete;
  GameThread& operator=(const GameThread&) = delete;

  // The id of the thread that plays the game thread.
  [[nodiscard]] std::thread::id id() const { return id_; }

  // Runs one tick on the game thread (sim::run_tick: every task queued before it began) and returns
  // the number of tasks it ran. REQUIRES: Ticking::by_hand.
  std::size_t tick();
  // As tick, but returns at once; the future holds the count once the tick has ended.
  [[nodiscard]] std::future<std::size_t> start_tick();
  // Waits until at least `count` tasks are queued (sim::queued_task_count), at most `patience`.
  // Returns whether they are.
  [[nodiscard]] bool wait_until_queued(std::size_t count,
                                       std::chrono::milliseconds patience = std::chrono::seconds(10)) const;

 private:
  void run(Ticking ticking);

  sim::Game& game_;
  std::mutex mutex_;
  std::condition_variable asked_;
  std::deque<std::promise<std::size_t>> ticks_;  // ticks asked for, in order
  bool stop_ = false;
  std::thread::id id_;
  std::thread thread_;
};

}  // namespace test_support
