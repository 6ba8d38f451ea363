// ArrayWrapper<T>: a game array as the SDK hands it out. Walk it from 0 while the index is below
// Count(), asking Count() again after each entry; Get() may give null wrappers. Like every wrapper it
// owns a hidden part, made when it is made or copied. Game thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "bakkesmod/plugin/bakkesmodsdk.h"

template <typename T>
class ArrayWrapper {
 public:
  ArrayWrapper(std::uintptr_t mem);
  ArrayWrapper(const ArrayWrapper<T>& other);
  ArrayWrapper& operator=(ArrayWrapper<T> rhs);
  ~ArrayWrapper();

  // Number of entries; 0 for a null array.
  int Count();
  // Entry `index` (0 <= index < Count()); a null wrapper (or 0) outside that range.
  T Get(int index);
  bool IsNull();

 protected:
  struct Impl;
  std::unique_ptr<Impl> pimpl;
};

class OnlineProductWrapper;
class ProductAttributeWrapper;
class ProductWrapper;
class ProductSlotWrapper;
class LoadoutSetWrapper;

// Instantiated once, inside the SDK library, for the element types the game hands out.
extern template class BAKKESMOD_PLUGIN_IMPORT ArrayWrapper<int>;
extern template class BAKKESMOD_PLUGIN_IMPORT ArrayWrapper<OnlineProductWrapper>;
extern template class BAKKESMOD_PLUGIN_IMPORT ArrayWrapper<ProductAttributeWrapper>;
extern template class BAKKESMOD_PLUGIN_IMPORT ArrayWrapper<ProductWrapper>;
extern template class BAKKESMOD_PLUGIN_IMPORT ArrayWrapper<ProductSlotWrapper>;
extern template class BAKKESMOD_PLUGIN_IMPORT ArrayWrapper<LoadoutSetWrapper>;
