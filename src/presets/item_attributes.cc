#include "presets/item_attributes.h"

#include <algorithm>

#include "presets/json_text.h"

namespace presets {

namespace {

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

}  // namespace

// The first rule that applies wins, so a painted attribute is never read as an edition.
AttributeRole attribute_role(std::string_view type) {
  if (contains(type, "Painted")) return AttributeRole::paint;
  if (contains(type, "TeamEdition") && !contains(type, "Upload")) return AttributeRole::team_edition;
  if (contains(type, "SpecialEdition") && !contains(type, "Settings")) return AttributeRole::edition;
  return AttributeRole::listed_only;
}

ItemAttributes read_item_attributes(ArrayWrapper<ProductAttributeWrapper> attributes) {
  ItemAttributes result;
  // Room for a few usual type names ("ProductAttribute_..._TA", quotes and comma) in one allocation.
  constexpr int kTypeNameRoom = 40;
  constexpr int kUsualAttributeCount = 8;
  const int count = std::min(attributes.Count(), kUsualAttributeCount);
  if (count > 0)
    result.types.reserve(static_cast<std::size_t>(kTypeNameRoom) * static_cast<std::size_t>(count));
  decode_attributes(attributes, result, [&result](const std::string& type) {
    result.types += result.types.empty() ? "\"" : ",\"";
    append_json_escaped(result.types, type);
    result.types += '"';
    return attribute_role(type);
  });
  return result;
}

}  // namespace presets
