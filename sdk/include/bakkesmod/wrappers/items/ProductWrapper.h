// A catalogue product, such as an unlocked product or a slot's default. Game thread only.
#pragma once

#include "bakkesmod/wrappers/items/ProductTemplateWrapper.h"

class BAKKESMOD_PLUGIN_IMPORT ProductWrapper : public ProductTemplateWrapper {
 public:
  ProductWrapper(std::uintptr_t mem);
  ProductWrapper(const ProductWrapper& other);
  ProductWrapper& operator=(ProductWrapper rhs);
  ~ProductWrapper();

  bool IsNull();
  int GetID();

 private:
  struct Impl;
  std::unique_ptr<Impl> pimpl;
};
