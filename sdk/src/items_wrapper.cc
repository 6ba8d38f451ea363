// The inventory: owned copies, unlocked products and the loadout slots, as live arrays.
#include "bakkesmod/wrappers/items/ItemsWrapper.h"

#include <utility>

#include "game.h"

namespace {

sim::Inventory* inventory(std::uintptr_t address) { return sim::object_at<sim::Inventory>(address); }

}  // namespace

// The simulated game keeps inventory and save data in one place; the hidden part keeps the second
// address as the host's does.
struct ItemsWrapper::Impl {
  std::uintptr_t savedata = 0;
};

ItemsWrapper::ItemsWrapper(std::uintptr_t gamedata, std::uintptr_t savedata)
    : ObjectWrapper(gamedata), pimpl(std::make_unique<Impl>(Impl{savedata})) {}
ItemsWrapper::ItemsWrapper(const ItemsWrapper& other)
    : ObjectWrapper(other), pimpl(std::make_unique<Impl>(*other.pimpl)) {}
ItemsWrapper& ItemsWrapper::operator=(ItemsWrapper rhs) {
  ObjectWrapper::operator=(rhs);
  std::swap(pimpl, rhs.pimpl);
  return *this;
}
ItemsWrapper::~ItemsWrapper() = default;

bool ItemsWrapper::IsNull() { return memory_address == 0; }

ArrayWrapper<OnlineProductWrapper> ItemsWrapper::GetOwnedProducts() {
  if (IsNull()) return ArrayWrapper<OnlineProductWrapper>(0);
  return ArrayWrapper<OnlineProductWrapper>(sim::address_of(&inventory(memory_address)->owned));
}

ArrayWrapper<ProductWrapper> ItemsWrapper::GetCachedUnlockedProducts() {
  if (IsNull()) return ArrayWrapper<ProductWrapper>(0);
  return ArrayWrapper<ProductWrapper>(sim::address_of(&inventory(memory_address)->unlocked));
}

ArrayWrapper<ProductSlotWrapper> ItemsWrapper::GetAllProductSlots() {
  if (IsNull()) return ArrayWrapper<ProductSlotWrapper>(0);
  return ArrayWrapper<ProductSlotWrapper>(sim::address_of(&inventory(memory_address)->slots));
}
