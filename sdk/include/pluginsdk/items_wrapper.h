// The user's inventory as the game gives it: owned copies, unlocked products and the loadout slots.
// Game thread only.
#pragma once

#include <cstdint>

#include "pluginsdk/api.h"
#include "pluginsdk/array_wrapper.h"
#include "pluginsdk/product_wrappers.h"

class PLUGINSDK_API ItemsWrapper {
 public:
  explicit ItemsWrapper(std::uintptr_t address = 0) : memory_address(address) {}
  bool IsNull() const { return memory_address == 0; }
  ArrayWrapper<OnlineProductWrapper> GetOwnedProducts() const;
  ArrayWrapper<ProductWrapper> GetCachedUnlockedProducts() const;
  ArrayWrapper<ProductSlotWrapper> GetAllProductSlots() const;

  std::uintptr_t memory_address;
};
