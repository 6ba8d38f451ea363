// The attribute that gives a painted copy's paint id. Game thread only.
#pragma once

#include "bakkesmod/wrappers/items/attributes/ProductAttributeWrapper.h"

class BAKKESMOD_PLUGIN_IMPORT ProductAttribute_PaintedWrapper : public ProductAttributeWrapper {
 public:
  ProductAttribute_PaintedWrapper(std::uintptr_t mem);
  ProductAttribute_PaintedWrapper(const ProductAttribute_PaintedWrapper& other);
  ProductAttribute_PaintedWrapper& operator=(ProductAttribute_PaintedWrapper rhs);
  ~ProductAttribute_PaintedWrapper();

  int GetPaintID();

 private:
  struct Impl;
  std::unique_ptr<Impl> pimpl;
};
