#include "presets/item_attributes.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "presets/json_text.h"

namespace {

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

ItemAttributes read_item_attributes(ArrayWrapper<ProductAttributeWrapper> attributes) {
  ItemAttributes result;
  // Room for a few usual type names ("ProductAttribute_..._TA", quotes and comma) in one allocation.
  constexpr int kTypeNameRoom = 40;
  constexpr int kUsualAttributeCount = 8;
  const int count = std::min(attributes.Count(), kUsualAttributeCount);
  if (count > 0) result.types.reserve(static_cast<std::size_t>(kTypeNameRoom * count));
  for (int i = 0; i < attributes.Count(); ++i) {
    const ProductAttributeWrapper attribute = attributes.Get(i);
    if (attribute.IsNull()) continue;
    const std::string type = attribute.GetAttributeType();

    result.types += result.types.empty() ? "\"" : ",\"";
    append_json_escaped(result.types, type);
    result.types += '"';

    // The type name alone decides which specific wrapper reads the id; the first rule that applies
    // wins, so a painted attribute is never read as an edition.
    const std::uint64_t address = attribute.memory_address;
    if (contains(type, "Painted")) {
      result.paint = ProductAttribute_PaintedWrapper(address).GetPaintID();
    } else if (contains(type, "TeamEdition") && !contains(type, "Upload")) {
      result.team = ProductAttribute_TeamEditionWrapper(address).GetId();
    } else if (contains(type, "SpecialEdition") && !contains(type, "Settings")) {
      result.edition = ProductAttribute_SpecialEditionWrapper(address).GetEditionID();
    }
  }
  return result;
}

OwnedProductIndex index_owned_products(ItemsWrapper& items) {
  OwnedProductIndex index;
  const ArrayWrapper<OnlineProductWrapper> owned = items.GetOwnedProducts();
  for (int i = 0; i < owned.Count(); ++i) {
    const OnlineProductWrapper item = owned.Get(i);
    if (item.IsNull()) continue;
    const ProductInstanceID id = item.GetInstanceIDV2();
    ItemAttributes attributes = read_item_attributes(item.GetAttributes());
    // One search per item: replace an entry of the same id (the later copy wins) or insert here.
    const auto at = index.lower_bound(id);
    if (at != index.end() && at->first == id) {
      at->second = std::move(attributes);
    } else {
      index.emplace_hint(at, id, std::move(attributes));
    }
  }
  return index;
}
