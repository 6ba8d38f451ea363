// The plugin's stop signal: raised when the plugin stops its server (onUnload, a second onLoad, its
// destructor), so that no game-thread task posted for a request starts afterwards. The plugin owns it;
// the game-thread bridge and every posted task hold a share, never a reference back to the plugin or
// the server. Raised on the host's thread; read on the worker and the game thread.
#pragma once

#include "http/mutex.h"
#include "http/thread_annotations.h"

namespace plugin {

struct StopSignal {
  // Also guards the state of every task posted with this signal, so a task that starts and a stop
  // are ordered by one lock.
  http::Mutex mutex;
  bool stopped GUARDED_BY(mutex) = false;
};

// Sets `stopped`. Raising it twice is harmless.
inline void raise_stop(StopSignal& signal) {
  http::MutexLock hold(signal.mutex);
  signal.stopped = true;
}

}  // namespace plugin
