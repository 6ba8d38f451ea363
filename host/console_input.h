// Console commands from standard input: a reader thread reads lines and queues them; the game thread
// takes them between ticks. End of input stops reading only. The reader thread is detached: it may
// sit in a blocking read until the process exits, so it shares the queue by reference count.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace host {

class ConsoleInput {
 public:
  // Starts the reader thread on standard input.
  ConsoleInput();

  // Every line read so far and not yet taken, oldest first, without line ends.
  [[nodiscard]] std::vector<std::string> take_lines();
  // Returns when a line is waiting or `limit` has passed.
  void wait_for_line(std::chrono::milliseconds limit);

 private:
  struct Queue {
    std::mutex mutex;
    std::condition_variable line_arrived;
    std::deque<std::string> lines;
  };
  std::shared_ptr<Queue> queue_;
};

}  // namespace host
