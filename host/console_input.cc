/*
 * A detached reader thread moves lines from std::cin into a mutex-guarded queue, and take_lines
 * and wait_for_line serve the consumer from that queue.
 */
#include "console_input.h"

#include <iostream>
#include <thread>
#include <utility>

#include "host_output.h"

namespace host {

ConsoleInput::ConsoleInput() : queue_(std::make_shared<Queue>()) {
  // Captures the shared_ptr by value and not `this`, since the thread may outlive the object.
  std::thread([queue = queue_] {
    std::string line;
    while (std::getline(std::cin, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      {
        const std::lock_guard<std::mutex> lock(queue->mutex);
        queue->lines.push_back(std::move(line));
      }
      queue->line_arrived.notify_one();
      line.clear();
    }
    print_host_message("end of input: no more commands are read; Ctrl-C or SIGTERM stops the host");
  }).detach();
}

std::vector<std::string> ConsoleInput::take_lines() {
  const std::lock_guard<std::mutex> lock(queue_->mutex);
  std::vector<std::string> lines(std::make_move_iterator(queue_->lines.begin()),
                                 std::make_move_iterator(queue_->lines.end()));
  queue_->lines.clear();
  return lines;
}

void ConsoleInput::wait_for_line(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(queue_->mutex);
  // The predicate is tested before sleeping, so a line queued earlier returns at once and a
  // spurious wakeup doesn't end the wait.
  queue_->line_arrived.wait_for(lock, limit, [this] { return !queue_->lines.empty(); });
}

}  // namespace host
