// The base of every game-object wrapper: the address of the game object it stands for, 0 for none.
// Plugins read the address directly (to compare two wrappers, or to reach an object's memory).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "bakkesmod/plugin/bakkesmodsdk.h"
#include "bakkesmod/wrappers/wrapperstructs.h"

class BAKKESMOD_PLUGIN_IMPORT ObjectWrapper {
 public:
  std::uintptr_t memory_address;
  ObjectWrapper(std::uintptr_t mem);
};
