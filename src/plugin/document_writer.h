// plugin::DocumentWriter: one thread of the plugin's own that writes the text of presets documents
// (the worker part of a GET /presets job), so that the server's worker goes on answering every other
// connection while a large document is written. The game-thread bridge owns it; game-thread tasks
// hand it work.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <thread>

#include "http/mutex.h"
#include "http/thread_annotations.h"

namespace plugin {

class DocumentWriter {
 public:
  // Starts the thread. Throws std::system_error when it cannot be made (the bridge then lets the
  // server's worker write documents, as it does other answers).
  DocumentWriter();
  // Stops, if stop was not called.
  ~DocumentWriter();

  DocumentWriter(const DocumentWriter&) = delete;
  DocumentWriter& operator=(const DocumentWriter&) = delete;

  // Queues `work` to run on the writer's thread, in the order given. Never waits for work. False,
  // with `work` left as it was, once stopped. Any thread.
  bool submit(std::function<void()>& work);
  // Work not yet begun is dropped, work under way is finished, and the thread is joined. Called by
  // the owner (the bridge, on the host's thread as the plugin unloads); never by the writer's work.
  void stop();

 private:
  void run();

  http::Mutex mutex_;
  std::condition_variable_any queued_;  // _any: it waits on an http::MutexLock
  std::deque<std::function<void()>> work_ GUARDED_BY(mutex_);
  bool stopping_ GUARDED_BY(mutex_) = false;
  std::thread thread_;
};

}  // namespace plugin
