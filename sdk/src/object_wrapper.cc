// The base of every game-object wrapper.
#include "bakkesmod/wrappers/Engine/ObjectWrapper.h"

ObjectWrapper::ObjectWrapper(std::uintptr_t mem) : memory_address(mem) {}
