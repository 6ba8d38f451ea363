// Catalogue products, loadout slots, owned copies and their attributes.
#include "pluginsdk/product_wrappers.h"

#include "game.h"

using sim::object_at;

int ProductWrapper::GetID() const { return IsNull() ? 0 : object_at<sim::ProductObject>(memory_address)->id; }

int ProductSlotWrapper::GetSlotIndex() const {
  return IsNull() ? 0 : object_at<sim::SlotObject>(memory_address)->index;
}

ProductWrapper ProductSlotWrapper::GetDefaultProduct() const {
  if (IsNull()) return ProductWrapper();
  return ProductWrapper(sim::address_of(object_at<sim::SlotObject>(memory_address)->default_product));
}

std::string ProductAttributeWrapper::GetAttributeType() const {
  if (IsNull()) return std::string();
  const std::string* type = object_at<sim::AttributeObject>(memory_address)->type;
  return type != nullptr ? *type : std::string();
}

int ProductAttribute_PaintedWrapper::GetPaintID() const {
  return IsNull() ? 0 : object_at<sim::AttributeObject>(memory_address)->value;
}

int ProductAttribute_TeamEditionWrapper::GetId() const {
  return IsNull() ? 0 : object_at<sim::AttributeObject>(memory_address)->value;
}

int ProductAttribute_SpecialEditionWrapper::GetEditionID() const {
  return IsNull() ? 0 : object_at<sim::AttributeObject>(memory_address)->value;
}

int OnlineProductWrapper::GetProductID() const {
  return IsNull() ? 0 : object_at<sim::OwnedObject>(memory_address)->product;
}

ProductInstanceID OnlineProductWrapper::GetInstanceIDV2() const {
  return IsNull() ? ProductInstanceID{} : object_at<sim::OwnedObject>(memory_address)->instance;
}

ArrayWrapper<ProductAttributeWrapper> OnlineProductWrapper::GetAttributes() const {
  if (IsNull()) return ArrayWrapper<ProductAttributeWrapper>();
  return ArrayWrapper<ProductAttributeWrapper>(
      sim::address_of(&object_at<sim::OwnedObject>(memory_address)->attributes));
}
