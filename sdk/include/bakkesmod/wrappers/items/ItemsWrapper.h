// The user's inventory as the game gives it: owned copies, unlocked products and the loadout slots.
// Game thread only.
#pragma once

#include "bakkesmod/wrappers/Engine/ObjectWrapper.h"
#include "bakkesmod/wrappers/arraywrapper.h"
#include "bakkesmod/wrappers/items/OnlineProductWrapper.h"
#include "bakkesmod/wrappers/items/ProductSlotWrapper.h"
#include "bakkesmod/wrappers/items/ProductWrapper.h"

class BAKKESMOD_PLUGIN_IMPORT ItemsWrapper : public ObjectWrapper {
 public:
  // The game's item data and the user's save data; null when the first is 0.
  ItemsWrapper(std::uintptr_t gamedata, std::uintptr_t savedata);
  ItemsWrapper(const ItemsWrapper& other);
  ItemsWrapper& operator=(ItemsWrapper rhs);
  ~ItemsWrapper();

  bool IsNull();
  ArrayWrapper<ProductSlotWrapper> GetAllProductSlots();
  ArrayWrapper<ProductWrapper> GetCachedUnlockedProducts();
  ArrayWrapper<OnlineProductWrapper> GetOwnedProducts();

 private:
  struct Impl;
  std::unique_ptr<Impl> pimpl;
};
