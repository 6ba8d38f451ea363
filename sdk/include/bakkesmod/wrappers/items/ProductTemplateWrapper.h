// The base of a catalogue product: the game's template an item is made from. The plugin uses
// nothing of its own; ProductWrapper builds on it.
#pragma once

#include "bakkesmod/wrappers/Engine/ObjectWrapper.h"

class BAKKESMOD_PLUGIN_IMPORT ProductTemplateWrapper : public ObjectWrapper {
 public:
  ProductTemplateWrapper(std::uintptr_t mem);
  ProductTemplateWrapper(const ProductTemplateWrapper& other);
  ProductTemplateWrapper& operator=(ProductTemplateWrapper rhs);
  ~ProductTemplateWrapper();

  [[nodiscard]] bool IsNull() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> pimpl;
};
