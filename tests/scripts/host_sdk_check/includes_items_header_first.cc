// Includes a header of the SDK's items/ folder before any header of wrappers/ is open. Those headers
// name "wrapperstructs.h", which lives in wrappers/, so Microsoft's compiler cannot open it (C1083);
// check_host_sdk_test.sh expects scripts/check-host-sdk to say so in one line, with the chain.
#include "bakkesmod/wrappers/items/LoadoutSaveWrapper.h"

int includes_items_header_first(LoadoutSaveWrapper& save) { return save.GetPresets().Count(); }
