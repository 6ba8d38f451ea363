#include "presets/item_attributes.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "presets/json_text.h"

namespace {

// Which id, if any, an attribute of a given type name sets.
enum class AttributeRole { listed_only, paint, team, edition };

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The type name alone decides which specific wrapper reads the id; the first rule that applies wins,
// so a painted attribute is never read as an edition.
AttributeRole role_of(std::string_view type) {
  if (contains(type, "Painted")) return AttributeRole::paint;
  if (contains(type, "TeamEdition") && !contains(type, "Upload")) return AttributeRole::team;
  if (contains(type, "SpecialEdition") && !contains(type, "Settings")) return AttributeRole::edition;
  return AttributeRole::listed_only;
}

// Sets the id that `role` names in `record` (ItemAttributes or OwnedItemEntry) from the attribute at
// `address`.
template <typename Record>
void read_id(AttributeRole role, std::uint64_t address, Record& record) {
  switch (role) {
    case AttributeRole::paint:
      record.paint = ProductAttribute_PaintedWrapper(address).GetPaintID();
      break;
    case AttributeRole::team:
      record.team = ProductAttribute_TeamEditionWrapper(address).GetId();
      break;
    case AttributeRole::edition:
      record.edition = ProductAttribute_SpecialEditionWrapper(address).GetEditionID();
      break;
    case AttributeRole::listed_only:
      break;
  }
}

// Walks an attribute list in order, skipping null entries: `list_type` is given each type name, lists it
// and returns its role; then the id of that role is read into `record`.
template <typename Record, typename ListType>
void decode_attributes(ArrayWrapper<ProductAttributeWrapper> attributes, Record& record, ListType list_type) {
  for (int i = 0; i < attributes.Count(); ++i) {
    const ProductAttributeWrapper attribute = attributes.Get(i);
    if (attribute.IsNull()) continue;
    read_id(list_type(attribute.GetAttributeType()), attribute.memory_address, record);
  }
}

// What one distinct type name contributes: its listing (escaped, in double quotes) and its role.
struct KnownType {
  std::string listing;
  AttributeRole role;
};

// A garage has few distinct type names, so the index escapes and tests each name once per document.
using KnownTypes = std::unordered_map<std::string, KnownType>;

const KnownType& known_type(KnownTypes& known, std::string type) {
  const auto found = known.find(type);
  if (found != known.end()) return found->second;
  KnownType entry{"\"", role_of(type)};
  append_json_escaped(entry.listing, type);
  entry.listing += '"';
  return known.emplace(std::move(type), std::move(entry)).first->second;
}

}  // namespace

ItemAttributes read_item_attributes(ArrayWrapper<ProductAttributeWrapper> attributes) {
  ItemAttributes result;
  // Room for a few usual type names ("ProductAttribute_..._TA", quotes and comma) in one allocation.
  constexpr int kTypeNameRoom = 40;
  constexpr int kUsualAttributeCount = 8;
  const int count = std::min(attributes.Count(), kUsualAttributeCount);
  if (count > 0) result.types.reserve(static_cast<std::size_t>(kTypeNameRoom * count));
  decode_attributes(attributes, result, [&result](const std::string& type) {
    result.types += result.types.empty() ? "\"" : ",\"";
    append_json_escaped(result.types, type);
    result.types += '"';
    return role_of(type);
  });
  return result;
}

OwnedProductIndex index_owned_products(ItemsWrapper& items) {
  // Where each owned item's id stands in owned order; sorting these rather than the entries keeps the
  // sort small, and the position settles which of two equal ids came later.
  struct Keyed {
    ProductInstanceID id;
    std::size_t position;
  };
  std::vector<Keyed> keys;
  std::vector<OwnedItemEntry> decoded;
  OwnedProductIndex index;
  KnownTypes known;
  const ArrayWrapper<OnlineProductWrapper> owned = items.GetOwnedProducts();
  const auto expected = static_cast<std::size_t>(std::max(owned.Count(), 0));
  keys.reserve(expected);
  decoded.reserve(expected);
  for (int i = 0; i < owned.Count(); ++i) {
    const OnlineProductWrapper item = owned.Get(i);
    if (item.IsNull()) continue;
    keys.push_back(Keyed{item.GetInstanceIDV2(), decoded.size()});
    OwnedItemEntry entry;
    entry.types_offset = index.types.size();
    decode_attributes(item.GetAttributes(), entry, [&](std::string type) {
      if (index.types.size() != entry.types_offset) index.types += ',';
      const KnownType& type_info = known_type(known, std::move(type));
      index.types += type_info.listing;
      return type_info.role;
    });
    entry.types_size = index.types.size() - entry.types_offset;
    decoded.push_back(entry);
  }

  std::sort(keys.begin(), keys.end(), [](const Keyed& a, const Keyed& b) {
    if (a.id.first_word != b.id.first_word) return a.id.first_word < b.id.first_word;
    if (a.id.second_word != b.id.second_word) return a.id.second_word < b.id.second_word;
    return a.position < b.position;
  });
  index.ids.reserve(keys.size());
  index.entries.reserve(keys.size());
  for (std::size_t k = 0; k < keys.size(); ++k) {
    // Of a run of equal ids only the last, the latest in owned order, is kept.
    if (k + 1 < keys.size() && keys[k + 1].id == keys[k].id) continue;
    index.ids.push_back(keys[k].id);
    index.entries.push_back(decoded[keys[k].position]);
  }
  return index;
}

const OwnedItemEntry* find_owned_item(const OwnedProductIndex& index, const ProductInstanceID& id) {
  if (index.ids.empty()) return nullptr;
  // Lower bound by halving, written so that each step is a select rather than a branch: the steps
  // taken depend on the id, so the processor could not guess them.
  const ProductInstanceID* base = index.ids.data();
  std::size_t count = index.ids.size();
  while (count > 1) {
    const std::size_t half = count / 2;
    const ProductInstanceID& probe = base[half - 1];
    const bool below = (probe.first_word < id.first_word) |
                       ((probe.first_word == id.first_word) & (probe.second_word < id.second_word));
    base += below ? half : 0;
    count -= half;
  }
  if (*base != id) return nullptr;
  return &index.entries[static_cast<std::size_t>(base - index.ids.data())];
}
