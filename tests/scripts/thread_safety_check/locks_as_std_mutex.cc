// Fails: a lock taken through std::lock_guard<std::mutex> is invisible to the analysis, so a guarded
// field read under it is reported as unguarded.
#include "plugin/stop_signal.h"

bool is_stopped(plugin::StopSignal& signal) {
  std::lock_guard<std::mutex> hold(signal.mutex);
  return signal.stopped;
}
