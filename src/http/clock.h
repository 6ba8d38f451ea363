// The server's clock: monotonic milliseconds. The plugin's server reads the steady clock
// (steady_clock()); tests hand the server a clock they move by hand, so that a deadline is reached by
// moving the clock, not by sleeping. Read on the worker thread; a clock must be safe on any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace http {

using Millis = std::int64_t;  // a monotonic clock in milliseconds

class Clock {
 public:
  virtual ~Clock() = default;

  // The time now. Never goes back.
  [[nodiscard]] virtual Millis now() const = 0;
  // The server calls this once, at its start, with what wakes its worker (safe to call at any time,
  // even after the server is gone). A clock whose time moves in steps calls `wake` after each step,
  // so that a worker waiting for a deadline reads the time again; a clock that moves on its own
  // needs nothing.
  virtual void on_step(std::function<void()> wake) = 0;
};

// The steady clock (std::chrono::steady_clock), shared by every server that is given no other.
[[nodiscard]] std::shared_ptr<Clock> steady_clock();

}  // namespace http
