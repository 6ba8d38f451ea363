// Passes: the stop signal read and written with its mutex held, by a scoped lock and by a function
// that requires the lock.
#include "plugin/stop_signal.h"

namespace {

bool stopped_locked(const plugin::StopSignal& signal) REQUIRES(signal.mutex) { return signal.stopped; }

}  // namespace

bool is_stopped(plugin::StopSignal& signal) {
  plugin::raise_stop(signal);
  http::MutexLock hold(signal.mutex);
  return stopped_locked(signal);
}
