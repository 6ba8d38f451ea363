// Passes a std::size_t where the SDK takes an int: Microsoft's compiler at /W4 reports the conversion
// (C4267), an error with /WX. check_host_sdk_test.sh expects scripts/check-host-sdk to refuse it too.
#include <cstddef>

#include "bakkesmod/wrappers/GameWrapper.h"
#include "bakkesmod/wrappers/arraywrapper.h"

int passes_size_t_for_int(ArrayWrapper<LoadoutSetWrapper> presets, std::size_t index) {
  return static_cast<int>(presets.Get(index).memory_address != 0);
}
