// The attributes of one owned item (paint, team edition, special edition, type names). The import
// decodes single items with read_item_attributes; the owned-product index decodes every owned copy
// with decode_attributes. Game thread only: both call into the game.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bakkesmod/wrappers/arraywrapper.h"
#include "bakkesmod/wrappers/items/OnlineProductWrapper.h"
#include "bakkesmod/wrappers/items/ProductSlotWrapper.h"
#include "bakkesmod/wrappers/items/ProductWrapper.h"
#include "bakkesmod/wrappers/items/attributes/ProductAttributeWrapper.h"
#include "bakkesmod/wrappers/items/attributes/ProductAttribute_PaintedWrapper.h"
#include "bakkesmod/wrappers/items/attributes/ProductAttribute_SpecialEditionWrapper.h"
#include "bakkesmod/wrappers/items/attributes/ProductAttribute_TeamEditionWrapper.h"

namespace presets {

struct ItemAttributes {
  std::int32_t paint = 0;         // paint id of the painted attribute, 0 when none
  std::int32_t team_edition = 0;  // team-edition id, 0 when none
  std::int32_t edition = 0;       // special-edition id, 0 when none
  // Every attribute's type name, escaped and in double quotes, joined by commas, without brackets.
  std::string types;
};

// Decodes an item's attribute list. Null entries are skipped. Every other entry is listed in `types`
// in array order (repeats included); a type containing "Painted" sets `paint`, else one containing
// "TeamEdition" but not "Upload" sets `team_edition`, else one containing "SpecialEdition" but not
// "Settings" sets `edition` (case-sensitive). A later attribute overrides an earlier one.
// REQUIRES: game thread.
[[nodiscard]] ItemAttributes read_item_attributes(ArrayWrapper<ProductAttributeWrapper> attributes);

// Which id, if any, an attribute of a given type name sets.
enum class AttributeRole { listed_only, paint, team_edition, edition };

// The role of an attribute whose type name is `type`, by the rules of read_item_attributes.
[[nodiscard]] AttributeRole attribute_role(std::string_view type);

// Walks an attribute list in order, skipping null entries: `list_type` is given each type name (a
// const std::string&), lists it as the caller wishes and returns its role; then the id of that role is
// read into `record`, any record with the int32 fields paint, team_edition and edition.
// REQUIRES: game thread.
template <typename Record, typename ListType>
void decode_attributes(ArrayWrapper<ProductAttributeWrapper> attributes, Record& record, ListType list_type) {
  for (int i = 0; i < attributes.Count(); ++i) {
    ProductAttributeWrapper attribute = attributes.Get(i);
    if (attribute.IsNull()) continue;
    // The type name alone decides which specific wrapper reads the id.
    switch (list_type(attribute.GetAttributeType())) {
      case AttributeRole::paint:
        record.paint = ProductAttribute_PaintedWrapper(attribute.memory_address).GetPaintID();
        break;
      case AttributeRole::team_edition:
        record.team_edition = ProductAttribute_TeamEditionWrapper(attribute.memory_address).GetId();
        break;
      case AttributeRole::edition:
        record.edition = ProductAttribute_SpecialEditionWrapper(attribute.memory_address).GetEditionID();
        break;
      case AttributeRole::listed_only:
        break;
    }
  }
}

}  // namespace presets
