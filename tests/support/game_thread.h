// Plays the game thread of a simulated game in a test, as the host does: a thread that runs a tick
// every millisecond from construction until destruction (it is joined even when an assertion failed).
// Made and destroyed on the test thread.
#pragma once

#include <atomic>
#include <future>
#include <thread>

#include "pluginsdk/sim/garage.h"

namespace test_support {

class GameThread {
 public:
  // Returns once the thread runs. REQUIRES: `game` outlives this object.
  explicit GameThread(sim::Game& game);
  ~GameThread();
  GameThread(const GameThread&) = delete;
  GameThread& operator=(const GameThread&) = delete;

  // The id of the thread that plays the game thread.
  [[nodiscard]] std::thread::id id() const { return id_; }

 private:
  std::promise<void> started_;
  std::atomic<bool> stop_{false};
  std::thread::id id_;
  std::thread thread_;
};

}  // namespace test_support
