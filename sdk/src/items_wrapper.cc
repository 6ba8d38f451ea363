// The inventory: owned copies, unlocked products and the loadout slots, as live arrays.
#include "pluginsdk/items_wrapper.h"

#include "game.h"

namespace {

sim::Inventory* inventory(std::uintptr_t address) { return sim::object_at<sim::Inventory>(address); }

}  // namespace

ArrayWrapper<OnlineProductWrapper> ItemsWrapper::GetOwnedProducts() const {
  if (IsNull()) return ArrayWrapper<OnlineProductWrapper>();
  return ArrayWrapper<OnlineProductWrapper>(sim::address_of(&inventory(memory_address)->owned));
}

ArrayWrapper<ProductWrapper> ItemsWrapper::GetCachedUnlockedProducts() const {
  if (IsNull()) return ArrayWrapper<ProductWrapper>();
  return ArrayWrapper<ProductWrapper>(sim::address_of(&inventory(memory_address)->unlocked));
}

ArrayWrapper<ProductSlotWrapper> ItemsWrapper::GetAllProductSlots() const {
  if (IsNull()) return ArrayWrapper<ProductSlotWrapper>();
  return ArrayWrapper<ProductSlotWrapper>(sim::address_of(&inventory(memory_address)->slots));
}
