// The attribute that gives a team-edition copy's team id. Game thread only.
#pragma once

#include "bakkesmod/wrappers/items/attributes/ProductAttributeWrapper.h"

class BAKKESMOD_PLUGIN_IMPORT ProductAttribute_TeamEditionWrapper : public ProductAttributeWrapper {
 public:
  ProductAttribute_TeamEditionWrapper(std::uintptr_t mem);
  ProductAttribute_TeamEditionWrapper(const ProductAttribute_TeamEditionWrapper& other);
  ProductAttribute_TeamEditionWrapper& operator=(ProductAttribute_TeamEditionWrapper rhs);
  ~ProductAttribute_TeamEditionWrapper();

  int GetId();

 private:
  struct Impl;
  std::unique_ptr<Impl> pimpl;
};
