// A clock for server tests that moves only when the test advances it: a deadline of the server is
// reached by advancing the clock, never by sleeping. Each advance wakes every server that was given
// this clock, so that a worker waiting for a deadline reads the time again. Any thread.
#pragma once

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "http/clock.h"

namespace test_support {

class ManualClock final : public http::Clock {
 public:
  // Starts well away from 0, as a steady clock does.
  explicit ManualClock(http::Millis start = 1'000'000) : now_(start) {}

  http::Millis now() const override {
    std::lock_guard<std::mutex> hold(mutex_);
    return now_;
  }
  void on_step(std::function<void()> wake) override {
    std::lock_guard<std::mutex> hold(mutex_);
    wakes_.push_back(std::move(wake));
  }

  // Moves the time on by `by` milliseconds, then wakes the servers that read this clock.
  void advance(http::Millis by) {
    std::vector<std::function<void()>> wakes;
    {
      std::lock_guard<std::mutex> hold(mutex_);
      now_ += by;
      wakes = wakes_;
    }
    for (const auto& wake : wakes) wake();
  }

 private:
  mutable std::mutex mutex_;
  http::Millis now_;
  std::vector<std::function<void()>> wakes_;
};

}  // namespace test_support
