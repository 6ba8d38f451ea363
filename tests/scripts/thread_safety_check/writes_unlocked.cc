// Fails: the stop signal written without its mutex.
#include "plugin/stop_signal.h"

void stop_without_lock(plugin::StopSignal& signal) { signal.stopped = true; }
