// The plugin's stop signal: raised when the plugin stops its server (onUnload, a second onLoad, its
// destructor), so that a request waiting on the game thread gives up at once. The plugin owns it;
// the route handler and every posted game-thread task hold a share, never a reference back to the
// plugin or the server. Raised on the host's thread; read on the worker and the game thread.
#pragma once

#include <condition_variable>
#include <mutex>

namespace plugin {

struct StopSignal {
  // Also guards the state of every task posted with this signal, so one wake-up serves both a stop
  // and a task's answer.
  std::mutex mutex;
  std::condition_variable changed;  // notified when `stopped` or a task's state changes
  bool stopped = false;
};

// Sets `stopped` and wakes every wait on the signal. Raising it twice is harmless.
inline void raise_stop(StopSignal& signal) {
  {
    std::lock_guard<std::mutex> hold(signal.mutex);
    signal.stopped = true;
  }
  signal.changed.notify_all();
}

}  // namespace plugin
