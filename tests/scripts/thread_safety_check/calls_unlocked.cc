// Fails: a function that requires the stop signal's mutex called without it.
#include "plugin/stop_signal.h"

namespace {

bool stopped_locked(const plugin::StopSignal& signal) REQUIRES(signal.mutex) { return signal.stopped; }

}  // namespace

bool is_stopped(plugin::StopSignal& signal) { return stopped_locked(signal); }
