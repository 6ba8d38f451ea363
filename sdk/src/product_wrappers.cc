// Catalogue products, loadout slots, owned copies and their attributes.
#include "bakkesmod/wrappers/items/OnlineProductWrapper.h"
#include "bakkesmod/wrappers/items/ProductSlotWrapper.h"
#include "bakkesmod/wrappers/items/ProductTemplateWrapper.h"
#include "bakkesmod/wrappers/items/ProductWrapper.h"
#include "bakkesmod/wrappers/items/attributes/ProductAttributeWrapper.h"
#include "bakkesmod/wrappers/items/attributes/ProductAttribute_PaintedWrapper.h"
#include "bakkesmod/wrappers/items/attributes/ProductAttribute_SpecialEditionWrapper.h"
#include "bakkesmod/wrappers/items/attributes/ProductAttribute_TeamEditionWrapper.h"
#include "game.h"
#include "wrapper_members.h"

using sim::object_at;

SIM_OBJECT_WRAPPER_MEMBERS(ProductTemplateWrapper, ObjectWrapper)
SIM_OBJECT_WRAPPER_MEMBERS(ProductWrapper, ProductTemplateWrapper)
SIM_OBJECT_WRAPPER_MEMBERS(ProductSlotWrapper, ObjectWrapper)
SIM_OBJECT_WRAPPER_MEMBERS(ProductAttributeWrapper, ObjectWrapper)
SIM_OBJECT_WRAPPER_MEMBERS(ProductAttribute_PaintedWrapper, ProductAttributeWrapper)
SIM_OBJECT_WRAPPER_MEMBERS(ProductAttribute_TeamEditionWrapper, ProductAttributeWrapper)
SIM_OBJECT_WRAPPER_MEMBERS(ProductAttribute_SpecialEditionWrapper, ProductAttributeWrapper)
SIM_OBJECT_WRAPPER_MEMBERS(OnlineProductWrapper, ObjectWrapper)

bool ProductTemplateWrapper::IsNull() const { return memory_address == 0; }

bool ProductWrapper::IsNull() { return memory_address == 0; }

int ProductWrapper::GetID() { return IsNull() ? 0 : object_at<sim::ProductObject>(memory_address)->id; }

bool ProductSlotWrapper::IsNull() const { return memory_address == 0; }

int ProductSlotWrapper::GetSlotIndex() {
  return IsNull() ? 0 : object_at<sim::SlotObject>(memory_address)->index;
}

ProductWrapper ProductSlotWrapper::GetDefaultProduct() const {
  if (IsNull()) return ProductWrapper(0);
  return ProductWrapper(sim::address_of(object_at<sim::SlotObject>(memory_address)->default_product));
}

bool ProductAttributeWrapper::IsNull() const { return memory_address == 0; }

std::string ProductAttributeWrapper::GetAttributeType() {
  if (IsNull()) return std::string();
  const std::string* type = object_at<sim::AttributeObject>(memory_address)->type;
  return type != nullptr ? *type : std::string();
}

int ProductAttribute_PaintedWrapper::GetPaintID() {
  return IsNull() ? 0 : object_at<sim::AttributeObject>(memory_address)->value;
}

int ProductAttribute_TeamEditionWrapper::GetId() {
  return IsNull() ? 0 : object_at<sim::AttributeObject>(memory_address)->value;
}

int ProductAttribute_SpecialEditionWrapper::GetEditionID() {
  return IsNull() ? 0 : object_at<sim::AttributeObject>(memory_address)->value;
}

bool OnlineProductWrapper::IsNull() const { return memory_address == 0; }

int OnlineProductWrapper::GetProductID() {
  return IsNull() ? 0 : object_at<sim::OwnedObject>(memory_address)->product;
}

ProductInstanceID OnlineProductWrapper::GetInstanceIDV2() {
  return IsNull() ? ProductInstanceID{} : object_at<sim::OwnedObject>(memory_address)->instance;
}

ArrayWrapper<ProductAttributeWrapper> OnlineProductWrapper::GetAttributes() {
  if (IsNull()) return ArrayWrapper<ProductAttributeWrapper>(0);
  return ArrayWrapper<ProductAttributeWrapper>(
      sim::address_of(&object_at<sim::OwnedObject>(memory_address)->attributes));
}
