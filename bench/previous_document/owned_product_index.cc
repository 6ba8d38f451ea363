#include "previous_document/owned_product_index.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bakkesmod/wrappers/arraywrapper.h"
#include "presets/item_attributes.h"
#include "presets/json_text.h"

namespace presets {

namespace {

// The splitmix64 finaliser: spreads every input bit over the whole word.
std::uint64_t mix(std::uint64_t h) {
  h ^= h >> 30;
  h *= 0xBF58476D1CE4E5B9u;
  h ^= h >> 27;
  h *= 0x94D049BB133111EBu;
  return h ^ (h >> 31);
}

// What one distinct type name contributes: its listing (escaped, in double quotes) and its role.
struct KnownType {
  std::string name;
  std::string listing;
  AttributeRole role;
};

struct NameOf {
  const std::string& operator()(const KnownType& type) const { return type.name; }
};

struct NameHash {
  std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

// The distinct type names of a document, numbered in order of first sight. A garage has few of them,
// so each is escaped and tested once per document.
class TypeNames {
 public:
  // The number of `type`, which is added on first sight.
  std::uint32_t number_of(const std::string& type) {
    std::size_t number = known_.find(type);
    if (number == known_.npos) {
      KnownType entry{type, "\"", attribute_role(type)};
      append_json_escaped(entry.listing, type);
      entry.listing += '"';
      number = known_.insert(std::move(entry)).first;
    }
    return static_cast<std::uint32_t>(number);
  }
  const KnownType& operator[](std::uint32_t number) const { return known_[number]; }

 private:
  FlatHashIndex<KnownType, NameOf, NameHash> known_;
};

// The types texts of the index, one per distinct sequence of type names (of up to four names). Such a
// sequence is packed into one key, 16 bits per name holding its number + 1, so no two sequences share
// a key. Longer sequences, and names numbered 0xFFFF or above, get a text of their own.
class SharedTexts {
 public:
  static constexpr std::size_t kMaxPackedNames = 4;

  // Appends to `text`, unless a shared one is there already, the listings of `listed` (type-name
  // numbers) joined by commas, and returns where that text stands.
  template <typename Span>
  Span place(std::string& text, const TypeNames& names, const std::vector<std::uint32_t>& listed) {
    if (listed.empty()) return Span{};
    bool packed = listed.size() <= kMaxPackedNames;
    std::uint64_t key = 0;
    for (const std::uint32_t number : listed) {
      packed = packed && number < 0xFFFF;
      key = key << 16 | (number + 1);
    }
    if (packed) {
      const std::size_t known = texts_.find(key);
      if (known != texts_.npos) return Span{texts_[known].offset, texts_[known].size};
    }
    const std::size_t offset = text.size();
    for (std::size_t k = 0; k < listed.size(); ++k) {
      if (k > 0) text += ',';
      text += names[listed[k]].listing;
    }
    const Span span{static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(text.size() - offset)};
    if (packed) texts_.insert(Text{key, span.offset, span.size});
    return span;
  }

 private:
  struct Text {
    std::uint64_t key;
    std::uint32_t offset;
    std::uint32_t size;
  };
  struct KeyOf {
    const std::uint64_t& operator()(const Text& text) const { return text.key; }
  };
  struct KeyHash {
    std::uint64_t operator()(std::uint64_t key) const { return mix(key); }
  };
  FlatHashIndex<Text, KeyOf, KeyHash> texts_;
};

}  // namespace

std::uint64_t ProductInstanceIDHash::operator()(const ProductInstanceID& id) const {
  return mix(id.upper_bits * 0x9E3779B97F4A7C15u ^ id.lower_bits);
}

OwnedProductIndex index_owned_products(ItemsWrapper& items) {
  OwnedProductIndex index;
  TypeNames names;
  SharedTexts shared;
  std::vector<std::uint32_t> listed;  // the type-name numbers of the copy being read
  ArrayWrapper<OnlineProductWrapper> owned = items.GetOwnedProducts();
  const auto expected = static_cast<std::size_t>(std::max(owned.Count(), 0));
  index.items_.reserve(expected);
  index.spans_.reserve(expected);
  for (int i = 0; i < owned.Count(); ++i) {
    OnlineProductWrapper copy = owned.Get(i);
    if (copy.IsNull()) continue;
    OwnedItem item;
    item.id = copy.GetInstanceIDV2();
    listed.clear();
    decode_attributes(copy.GetAttributes(), item, [&](const std::string& type) {
      const std::uint32_t number = names.number_of(type);
      listed.push_back(number);
      return names[number].role;
    });
    const auto span = shared.place<OwnedProductIndex::TypesSpan>(index.types_, names, listed);
    const auto [position, added] = index.items_.insert(item);
    if (added) {
      index.spans_.push_back(span);
    } else {
      // A later copy of an id replaces every field of the earlier one.
      index.items_[position] = item;
      index.spans_[position] = span;
    }
  }
  return index;
}

const OwnedItem* OwnedProductIndex::find(const ProductInstanceID& id) const {
  const std::size_t position = items_.find(id);
  return position == items_.npos ? nullptr : &items_[position];
}

std::string_view OwnedProductIndex::types_of(const OwnedItem& item) const {
  const TypesSpan span = spans_[static_cast<std::size_t>(&item - &items_[0])];
  return std::string_view(types_).substr(span.offset, span.size);
}

}  // namespace presets
