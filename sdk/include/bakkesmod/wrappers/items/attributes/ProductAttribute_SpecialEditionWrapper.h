// The attribute that gives a special-edition copy's edition id. Game thread only.
#pragma once

#include "bakkesmod/wrappers/items/attributes/ProductAttributeWrapper.h"

class BAKKESMOD_PLUGIN_IMPORT ProductAttribute_SpecialEditionWrapper : public ProductAttributeWrapper {
 public:
  ProductAttribute_SpecialEditionWrapper(std::uintptr_t mem);
  ProductAttribute_SpecialEditionWrapper(const ProductAttribute_SpecialEditionWrapper& other);
  ProductAttribute_SpecialEditionWrapper& operator=(ProductAttribute_SpecialEditionWrapper rhs);
  ~ProductAttribute_SpecialEditionWrapper();

  int GetEditionID();

 private:
  struct Impl;
  std::unique_ptr<Impl> pimpl;
};
