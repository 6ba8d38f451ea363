#include "http/clock.h"

#include <chrono>

namespace http {
namespace {

class SteadyClock final : public Clock {
 public:
  Millis now() const override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  // The steady clock never jumps: the worker's own time-out wakes it for every deadline.
  void on_step(std::function<void()>) override {}
};

}  // namespace

std::shared_ptr<Clock> steady_clock() {
  static const std::shared_ptr<Clock> clock = std::make_shared<SteadyClock>();
  return clock;
}

}  // namespace http
