// The attributes of one owned item (paint, team edition, special edition, type names) and the index of
// every owned copy by instance id. Built by the presets document once per document; the import decodes
// single items. Game thread only: both functions call into the game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pluginsdk/array_wrapper.h"
#include "pluginsdk/items_wrapper.h"
#include "pluginsdk/product_instance_id.h"
#include "pluginsdk/product_wrappers.h"

struct ItemAttributes {
  std::int32_t paint = 0;    // paint id of the painted attribute, 0 when none
  std::int32_t team = 0;     // team-edition id, 0 when none
  std::int32_t edition = 0;  // special-edition id, 0 when none
  // Every attribute's type name, escaped and in double quotes, joined by commas, without brackets.
  std::string types;
};

// Decodes an item's attribute list. Null entries are skipped. Every other entry is listed in `types`
// in array order (repeats included); a type containing "Painted" sets `paint`, else one containing
// "TeamEdition" but not "Upload" sets `team`, else one containing "SpecialEdition" but not "Settings"
// sets `edition` (case-sensitive). A later attribute overrides an earlier one.
// REQUIRES: game thread.
[[nodiscard]] ItemAttributes read_item_attributes(ArrayWrapper<ProductAttributeWrapper> attributes);

// The attributes that the index keeps for one owned item: an ItemAttributes whose types text stands in
// the index's shared text rather than in a string of its own.
struct OwnedItemEntry {
  ProductInstanceID id;
  std::int32_t paint = 0;
  std::int32_t team = 0;
  std::int32_t edition = 0;
  std::size_t types_offset = 0;  // where the item's types text starts in OwnedProductIndex::types
  std::size_t types_size = 0;
};

// The owned items by instance id, as a hash table over a flat array, so that building it costs no node
// and no sort per item and a lookup is about one probe. Items with the same sequence of type names
// share one types text, so the text stays small however many items there are.
struct OwnedProductIndex {
  std::vector<OwnedItemEntry> entries;  // one per distinct id, in the order the ids first appear
  // Open addressing with linear probing over a power-of-two number of slots, at most half of them
  // used: 0 is a free slot, p + 1 names entries[p].
  std::vector<std::uint32_t> slots;
  std::string types;  // the distinct types texts, back to back
};

// Every non-null owned item's attributes under its instance id; when two items share an id, the later
// one in the owned array wins. Empty when the user owns nothing.
// REQUIRES: game thread; `items` is not null.
[[nodiscard]] OwnedProductIndex index_owned_products(ItemsWrapper& items);

// The entry whose id equals `id` in both words, or null when the index has none (the item then counts
// as having no attributes). The pointer lives as long as the index is unchanged.
[[nodiscard]] const OwnedItemEntry* find_owned_item(const OwnedProductIndex& index, const ProductInstanceID& id);

// The types text of `entry`, an entry of `index`; valid while the index is unchanged.
[[nodiscard]] inline std::string_view types_of(const OwnedProductIndex& index, const OwnedItemEntry& entry) {
  return std::string_view(index.types).substr(entry.types_offset, entry.types_size);
}
