// Calls OnlineProductWrapper::GetSerialCount(), a function that check_host_sdk_test.sh declares in a
// copy of the SDK's headers and that no SDK library exports: the check must name it as missing.
#include "bakkesmod/wrappers/items/OnlineProductWrapper.h"

int calls_added_function(OnlineProductWrapper product) { return product.GetSerialCount(); }
