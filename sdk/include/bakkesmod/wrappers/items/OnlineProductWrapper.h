// One owned copy of an item: its product, its instance id and its attributes. Game thread only.
#pragma once

#include "bakkesmod/wrappers/Engine/ObjectWrapper.h"
#include "bakkesmod/wrappers/arraywrapper.h"
#include "bakkesmod/wrappers/wrapperstructs.h"

class ProductAttributeWrapper;

class BAKKESMOD_PLUGIN_IMPORT OnlineProductWrapper : public ObjectWrapper {
 public:
  OnlineProductWrapper(std::uintptr_t mem);
  OnlineProductWrapper(const OnlineProductWrapper& other);
  OnlineProductWrapper& operator=(OnlineProductWrapper rhs);
  ~OnlineProductWrapper();

  [[nodiscard]] bool IsNull() const;
  int GetProductID();
  ArrayWrapper<ProductAttributeWrapper> GetAttributes();
  [[nodiscard]] ProductInstanceID GetInstanceIDV2();

 private:
  struct Impl;
  std::unique_ptr<Impl> pimpl;
};
