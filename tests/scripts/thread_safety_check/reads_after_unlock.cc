// Fails: the stop signal read after the scoped lock has let its mutex go.
#include "plugin/stop_signal.h"

bool was_stopped(plugin::StopSignal& signal) {
  { http::MutexLock hold(signal.mutex); }
  return signal.stopped;
}
