// Waiting in a test for something another thread brings about (a task queued, a port freed, a count
// reached) without guessing how long it takes: the condition is polled until it holds or the
// patience runs out. Test thread.
#pragma once

#include <chrono>
#include <thread>

namespace test_support {

// Polls `holds` every `step` until it returns true or `patience` has passed; returns whether it came
// to hold. `step` is the pace of the look, not a wait for time.
template <typename Condition>
[[nodiscard]] bool eventually(Condition holds, std::chrono::milliseconds patience = std::chrono::seconds(10),
                              std::chrono::milliseconds step = std::chrono::milliseconds(1)) {
  const auto give_up = std::chrono::steady_clock::now() + patience;
  while (!holds()) {
    if (std::chrono::steady_clock::now() >= give_up) return false;
    std::this_thread::sleep_for(step);
  }
  return true;
}

}  // namespace test_support
