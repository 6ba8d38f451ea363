// Export marker of the simulated game's controls (pluginsdk/sim/), which the SDK library adds to the
// host's SDK surface for the development host and the tests: exported as the SDK's own classes are.
#pragma once

#include "bakkesmod/plugin/bakkesmodsdk.h"

#define PLUGINSDK_API BAKKESMOD_PLUGIN_IMPORT
