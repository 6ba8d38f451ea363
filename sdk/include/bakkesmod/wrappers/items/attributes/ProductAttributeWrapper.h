// One attribute of an owned copy, known by its type name. The specific attribute wrappers are built on
// its address; nothing checks that the object is of that type (the caller decides by the name).
// Game thread only.
#pragma once

#include <string>

#include "bakkesmod/wrappers/Engine/ObjectWrapper.h"

class BAKKESMOD_PLUGIN_IMPORT ProductAttributeWrapper : public ObjectWrapper {
 public:
  ProductAttributeWrapper(std::uintptr_t mem);
  ProductAttributeWrapper(const ProductAttributeWrapper& other);
  ProductAttributeWrapper& operator=(ProductAttributeWrapper rhs);
  ~ProductAttributeWrapper();

  [[nodiscard]] bool IsNull() const;
  // The attribute's type name, such as "ProductAttribute_Painted_TA".
  std::string GetAttributeType();

 private:
  struct Impl;
  std::unique_ptr<Impl> pimpl;
};
