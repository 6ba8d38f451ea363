/*
 * Queued work runs one piece at a time: submit appends under the mutex, run takes from the front,
 * and stop ends both.
 */
#include "plugin/document_writer.h"

#include <utility>

namespace plugin {

// thread_ is declared last, so the mutex, queue and flag exist before run uses them.
DocumentWriter::DocumentWriter() : thread_([this] { run(); }) {}

DocumentWriter::~DocumentWriter() { stop(); }

bool DocumentWriter::submit(std::function<void()>& work) {
  {
    http::MutexLock hold(mutex_);
    if (stopping_) return false;
    work_.push_back(std::move(work));
  }
  queued_.notify_one();
  return true;
}

void DocumentWriter::stop() {
  std::deque<std::function<void()>> dropped;
  {
    http::MutexLock hold(mutex_);
    stopping_ = true;
    dropped.swap(work_);
  }
  queued_.notify_one();
  // After an earlier stop the thread is no longer joinable, so the destructor's call skips this.
  if (thread_.joinable()) thread_.join();
  // `dropped` (and what its work holds, such as a snapshot) goes here, off the lock.
}

void DocumentWriter::run() {
  for (;;) {
    std::function<void()> next;
    {
      http::MutexLock hold(mutex_);
      while (!stopping_ && work_.empty()) queued_.wait(hold);
      if (stopping_) return;
      next = std::move(work_.front());
      work_.pop_front();
    }
    // Runs unlocked, so submit need not wait for it; work must not throw, or std::terminate ends
    // the process.
    next();
  }
}

}  // namespace plugin
