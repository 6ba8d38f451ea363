// ArrayWrapper<T>: a game array as the SDK hands it out. Walk it from 0 while the index is below
// Count(), asking Count() again after each entry; Get() may give null wrappers. Game thread only.
#pragma once

#include <cstdint>

#include "pluginsdk/api.h"

template <typename T>
class ArrayWrapper {
 public:
  explicit ArrayWrapper(std::uintptr_t address = 0) : memory_address(address) {}
  bool IsNull() const { return memory_address == 0; }
  // Number of entries; 0 for a null array.
  int Count() const;
  // Entry `index` (0 <= index < Count()); a null wrapper (or 0) outside that range.
  T Get(int index) const;

  std::uintptr_t memory_address;
};

class OnlineProductWrapper;
class ProductAttributeWrapper;
class ProductWrapper;
class ProductSlotWrapper;
class LoadoutSetWrapper;

// Instantiated once, inside pluginsdk, for the element types the game hands out.
extern template class PLUGINSDK_API ArrayWrapper<int>;
extern template class PLUGINSDK_API ArrayWrapper<OnlineProductWrapper>;
extern template class PLUGINSDK_API ArrayWrapper<ProductAttributeWrapper>;
extern template class PLUGINSDK_API ArrayWrapper<ProductWrapper>;
extern template class PLUGINSDK_API ArrayWrapper<ProductSlotWrapper>;
extern template class PLUGINSDK_API ArrayWrapper<LoadoutSetWrapper>;
