// The previous builder's owned-product index, kept unchanged for comparison (tests and benchmarks):
// every owned copy of the user's inventory by instance id, with its attribute ids and type names, built
// on the game thread; the index itself touches no game object after it is built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bakkesmod/wrappers/items/ItemsWrapper.h"
#include "bakkesmod/wrappers/wrapperstructs.h"
#include "presets/flat_hash_index.h"
#include "presets/owned_item.h"

namespace presets {

// The splitmix64 finaliser over both words: ids that differ only in a few low bits still land far
// apart in the table.
struct ProductInstanceIDHash {
  std::uint64_t operator()(const ProductInstanceID& id) const;
};

class OwnedProductIndex {
 public:
  // The copy whose id equals `id` in both words, or null when there is none (the item then counts as
  // having no attributes). The pointer lives as long as the index. `product` is left 0: the index
  // reads only the ids and the attributes.
  [[nodiscard]] const OwnedItem* find(const ProductInstanceID& id) const;

  // The type names of `item`, a copy that find returned: each escaped and in double quotes, joined by
  // commas, without brackets. Valid as long as the index.
  [[nodiscard]] std::string_view types_of(const OwnedItem& item) const;

  // The number of distinct instance ids.
  [[nodiscard]] std::size_t size() const { return items_.size(); }

 private:
  friend OwnedProductIndex index_owned_products(ItemsWrapper& items);

  struct ItemIdOf {
    const ProductInstanceID& operator()(const OwnedItem& item) const { return item.id; }
  };
  // Where one copy's types text stands in types_.
  struct TypesSpan {
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
  };

  FlatHashIndex<OwnedItem, ItemIdOf, ProductInstanceIDHash> items_;  // in the order ids first appear
  std::vector<TypesSpan> spans_;                                     // spans_[p] belongs to items_[p]
  // The distinct types texts back to back: copies with the same type names share one text, so the
  // text stays small however many copies there are.
  std::string types_;
};

// Every non-null owned copy of `items` under its instance id; when two copies share an id, the later
// one in the owned array wins. Empty when the user owns nothing.
// REQUIRES: game thread; `items` is not null.
[[nodiscard]] OwnedProductIndex index_owned_products(ItemsWrapper& items);

}  // namespace presets
