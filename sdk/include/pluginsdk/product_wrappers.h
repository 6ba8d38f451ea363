// Wrappers of the game's product objects: catalogue products, loadout slots, owned copies and their
// attributes. Each is a value whose first member is the game object's address. Game thread only.
#pragma once

#include <cstdint>
#include <string>

#include "pluginsdk/api.h"
#include "pluginsdk/array_wrapper.h"
#include "pluginsdk/product_instance_id.h"

class PLUGINSDK_API ProductWrapper {
 public:
  explicit ProductWrapper(std::uintptr_t address = 0) : memory_address(address) {}
  bool IsNull() const { return memory_address == 0; }
  int GetID() const;

  std::uintptr_t memory_address;
};

class PLUGINSDK_API ProductSlotWrapper {
 public:
  explicit ProductSlotWrapper(std::uintptr_t address = 0) : memory_address(address) {}
  bool IsNull() const { return memory_address == 0; }
  int GetSlotIndex() const;
  // The product the slot falls back to; null when the slot has none.
  ProductWrapper GetDefaultProduct() const;

  std::uintptr_t memory_address;
};

class PLUGINSDK_API ProductAttributeWrapper {
 public:
  explicit ProductAttributeWrapper(std::uintptr_t address = 0) : memory_address(address) {}
  bool IsNull() const { return memory_address == 0; }
  // The attribute's type name, such as "ProductAttribute_Painted_TA".
  std::string GetAttributeType() const;

  std::uintptr_t memory_address;
};

// The specific attribute wrappers are built on the address of a generic attribute; nothing checks
// that the object is of that type (the caller decides by the type name).
class PLUGINSDK_API ProductAttribute_PaintedWrapper {
 public:
  explicit ProductAttribute_PaintedWrapper(std::uintptr_t address = 0) : memory_address(address) {}
  bool IsNull() const { return memory_address == 0; }
  int GetPaintID() const;

  std::uintptr_t memory_address;
};

class PLUGINSDK_API ProductAttribute_TeamEditionWrapper {
 public:
  explicit ProductAttribute_TeamEditionWrapper(std::uintptr_t address = 0) : memory_address(address) {}
  bool IsNull() const { return memory_address == 0; }
  int GetId() const;

  std::uintptr_t memory_address;
};

class PLUGINSDK_API ProductAttribute_SpecialEditionWrapper {
 public:
  explicit ProductAttribute_SpecialEditionWrapper(std::uintptr_t address = 0) : memory_address(address) {}
  bool IsNull() const { return memory_address == 0; }
  int GetEditionID() const;

  std::uintptr_t memory_address;
};

class PLUGINSDK_API OnlineProductWrapper {
 public:
  explicit OnlineProductWrapper(std::uintptr_t address = 0) : memory_address(address) {}
  bool IsNull() const { return memory_address == 0; }
  int GetProductID() const;
  ProductInstanceID GetInstanceIDV2() const;
  ArrayWrapper<ProductAttributeWrapper> GetAttributes() const;

  std::uintptr_t memory_address;
};
