#include "presets/item_attributes.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <cstring>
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

// The slots of a hash table whose entries live in an array of the caller (see OwnedProductIndex::slots).
// Slot counts are powers of two, at least this many.
constexpr std::size_t kMinimumSlots = 16;

// The splitmix64 finaliser: spreads every input bit over the whole word, so that ids and keys that
// differ only in a few low bits still land far apart.
std::uint64_t mix(std::uint64_t h) {
  h ^= h >> 30;
  h *= 0xBF58476D1CE4E5B9u;
  h ^= h >> 27;
  h *= 0x94D049BB133111EBu;
  return h ^ (h >> 31);
}

std::uint64_t hash_of(const ProductInstanceID& id) { return mix(id.first_word * 0x9E3779B97F4A7C15u ^ id.second_word); }

// The position of the slot that names an entry for which `is_match(entry position)` holds, or of the
// free slot where such an entry belongs. A free slot always exists: the table is at most half full.
template <typename IsMatch>
std::size_t probe(const std::vector<std::uint32_t>& slots, std::uint64_t hash, IsMatch is_match) {
  const std::size_t mask = slots.size() - 1;
  for (std::size_t s = hash & mask;; s = (s + 1) & mask) {
    if (slots[s] == 0 || is_match(slots[s] - 1)) return s;
  }
}

// Makes room for `count` entries, of which the first `used` are in the table; a grown table places
// them again by `hash_at(position)`.
template <typename HashAt>
void reserve_slots(std::vector<std::uint32_t>& slots, std::size_t used, std::size_t count, HashAt hash_at) {
  if (count <= slots.size() / 2) return;
  std::size_t size = kMinimumSlots;
  while (size / 2 < count) size *= 2;
  slots.assign(size, 0);
  for (std::size_t p = 0; p < used; ++p) {
    slots[probe(slots, hash_at(p), [](std::uint32_t) { return false; })] = static_cast<std::uint32_t>(p + 1);
  }
}

std::uint64_t load_word(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// A hash of a type name from its length and two of its words (the last, where type names tend to
// differ, and the middle one) rather than every byte: equal names still hash alike, and names that
// share those words merely collide and are told apart by comparing them.
inline std::uint64_t hash_name(std::string_view name) {
  const std::size_t size = name.size();
  std::uint64_t h = size;
  if (size >= sizeof(std::uint64_t)) {
    const std::uint64_t middle = load_word(name.data() + size / 2 - 4);
    h ^= load_word(name.data() + size - 8) ^ (middle << 29 | middle >> 35);
  } else {
    for (const char c : name) h = h * 31 + static_cast<unsigned char>(c);
  }
  return mix(h);
}

// What one distinct type name contributes: its listing (escaped, in double quotes) and its role.
struct KnownType {
  std::string name;
  std::string listing;
  AttributeRole role;
};

// The distinct type names of a document, numbered in order of first sight. A garage has few of them,
// so each is escaped and tested once per document.
class TypeNames {
 public:
  // The number of `type`, which is added on first sight.
  std::uint32_t number_of(const std::string& type) {
    reserve_slots(slots_, known_.size(), known_.size() + 1,
                  [this](std::size_t p) { return hash_name(known_[p].name); });
    const std::size_t s = probe(slots_, hash_name(type), [&](std::uint32_t p) { return known_[p].name == type; });
    if (slots_[s] == 0) {
      KnownType entry{type, "\"", role_of(type)};
      append_json_escaped(entry.listing, type);
      entry.listing += '"';
      known_.push_back(std::move(entry));
      slots_[s] = static_cast<std::uint32_t>(known_.size());
    }
    return slots_[s] - 1;
  }
  const KnownType& operator[](std::uint32_t number) const { return known_[number]; }

 private:
  std::vector<KnownType> known_;
  std::vector<std::uint32_t> slots_;
};

// The types texts of the index, one per distinct sequence of type names (of up to four names). Such a
// sequence is packed into one key, 16 bits per name holding its number + 1, so no two sequences share
// a key. Longer sequences, and names numbered 0xFFFF or above, get a text of their own.
class SharedTexts {
 public:
  static constexpr std::size_t kMaxPackedNames = 4;

  // Sets the types text of `entry` to the listings of `listed` (type-name numbers), joined by commas.
  void set_text(std::string& text, const TypeNames& names, const std::vector<std::uint32_t>& listed,
                OwnedItemEntry& entry) {
    if (listed.empty()) {
      entry.types_offset = 0;
      entry.types_size = 0;
      return;
    }
    bool packed = listed.size() <= kMaxPackedNames;
    std::uint64_t key = 0;
    for (const std::uint32_t number : listed) {
      packed = packed && number < 0xFFFF;
      key = key << 16 | (number + 1);
    }
    std::size_t s = 0;
    if (packed) {
      reserve_slots(slots_, texts_.size(), texts_.size() + 1, [this](std::size_t p) { return mix(texts_[p].key); });
      s = probe(slots_, mix(key), [&](std::uint32_t p) { return texts_[p].key == key; });
      if (slots_[s] != 0) {
        const Text& known = texts_[slots_[s] - 1];
        entry.types_offset = known.offset;
        entry.types_size = known.size;
        return;
      }
    }
    entry.types_offset = text.size();
    for (std::size_t k = 0; k < listed.size(); ++k) {
      if (k > 0) text += ',';
      text += names[listed[k]].listing;
    }
    entry.types_size = text.size() - entry.types_offset;
    if (packed) {
      texts_.push_back(Text{key, entry.types_offset, entry.types_size});
      slots_[s] = static_cast<std::uint32_t>(texts_.size());
    }
  }

 private:
  struct Text {
    std::uint64_t key;
    std::size_t offset;
    std::size_t size;
  };
  std::vector<Text> texts_;
  std::vector<std::uint32_t> slots_;
};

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
  OwnedProductIndex index;
  TypeNames names;
  SharedTexts shared;
  std::vector<std::uint32_t> listed;  // the type-name numbers of the item being read
  const auto hash_at = [&index](std::size_t p) { return hash_of(index.entries[p].id); };
  const ArrayWrapper<OnlineProductWrapper> owned = items.GetOwnedProducts();
  const auto expected = static_cast<std::size_t>(std::max(owned.Count(), 0));
  index.entries.reserve(expected);
  reserve_slots(index.slots, 0, expected, hash_at);
  for (int i = 0; i < owned.Count(); ++i) {
    const OnlineProductWrapper item = owned.Get(i);
    if (item.IsNull()) continue;
    OwnedItemEntry entry;
    entry.id = item.GetInstanceIDV2();
    listed.clear();
    decode_attributes(item.GetAttributes(), entry, [&](const std::string& type) {
      const std::uint32_t number = names.number_of(type);
      listed.push_back(number);
      return names[number].role;
    });
    shared.set_text(index.types, names, listed, entry);

    reserve_slots(index.slots, index.entries.size(), index.entries.size() + 1, hash_at);
    const std::size_t s =
        probe(index.slots, hash_of(entry.id), [&](std::uint32_t p) { return index.entries[p].id == entry.id; });
    if (index.slots[s] != 0) {
      // A later copy of an id replaces every field of the earlier one.
      index.entries[index.slots[s] - 1] = entry;
      continue;
    }
    index.entries.push_back(entry);
    index.slots[s] = static_cast<std::uint32_t>(index.entries.size());
  }
  return index;
}

const OwnedItemEntry* find_owned_item(const OwnedProductIndex& index, const ProductInstanceID& id) {
  if (index.slots.empty()) return nullptr;
  const std::size_t s =
      probe(index.slots, hash_of(id), [&](std::uint32_t p) { return index.entries[p].id == id; });
  return index.slots[s] == 0 ? nullptr : &index.entries[index.slots[s] - 1];
}
