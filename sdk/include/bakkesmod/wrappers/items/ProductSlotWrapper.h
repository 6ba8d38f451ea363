// One loadout slot of the catalogue: its index and the product it falls back to. Game thread only.
#pragma once

#include "bakkesmod/wrappers/Engine/ObjectWrapper.h"
#include "bakkesmod/wrappers/items/ProductWrapper.h"

class BAKKESMOD_PLUGIN_IMPORT ProductSlotWrapper : public ObjectWrapper {
 public:
  ProductSlotWrapper(std::uintptr_t mem);
  ProductSlotWrapper(const ProductSlotWrapper& other);
  ProductSlotWrapper& operator=(ProductSlotWrapper rhs);
  ~ProductSlotWrapper();

  [[nodiscard]] bool IsNull() const;
  // The product the slot falls back to; null when the slot has none.
  ProductWrapper GetDefaultProduct() const;
  int GetSlotIndex();

 private:
  struct Impl;
  std::unique_ptr<Impl> pimpl;
};
