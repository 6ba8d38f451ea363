#include "presets/import_preset.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "bakkesmod/wrappers/arraywrapper.h"
#include "bakkesmod/wrappers/items/ItemsWrapper.h"
#include "bakkesmod/wrappers/items/LoadoutSaveWrapper.h"
#include "bakkesmod/wrappers/items/LoadoutSetWrapper.h"
#include "bakkesmod/wrappers/items/LoadoutWrapper.h"
#include "bakkesmod/wrappers/items/OnlineProductWrapper.h"
#include "bakkesmod/wrappers/items/ProductSlotWrapper.h"
#include "bakkesmod/wrappers/items/ProductWrapper.h"
#include "bakkesmod/wrappers/items/attributes/ProductAttributeWrapper.h"
#include "bakkesmod/wrappers/items/attributes/ProductAttribute_PaintedWrapper.h"
#include "bakkesmod/wrappers/items/attributes/ProductAttribute_SpecialEditionWrapper.h"
#include "bakkesmod/wrappers/items/attributes/ProductAttribute_TeamEditionWrapper.h"
#include "presets/item_attributes.h"
#include "presets/json_text.h"
#include "presets/owned_item.h"
#include "presets/paint_colors.h"
#include "presets/presets_document.h"
#include "presets/site_preset.h"

namespace presets {

namespace {

constexpr int kMaxPresetMoves = 500;

constexpr std::string_view kEquipped = "equipped";
constexpr std::string_view kOtherPaint = "other_paint";
constexpr std::string_view kCleared = "cleared";
constexpr std::string_view kNotOwned = "not_owned";
constexpr std::string_view kRefused = "refused";

http::Response unreadable_text() { return http::error_response(400, "The site's preset couldn't be read."); }

http::Response no_preset_added() {
  return http::error_response(409, "The game didn't add a preset. Is your preset list full?");
}

// A product equipped without an owned copy (a slot's default, an unlocked product): no instance, the
// product id in the lower word, as the game's ids are.
ProductInstanceID product_only(std::int32_t product) {
  return ProductInstanceID{0, static_cast<unsigned long long>(product)};
}

// The owned copies of the requested products, in the order of the owned array, each with its index
// there. pick_owned_item looks at no other copy, so leaving the rest out changes no choice, and it
// spares decoding the attributes of every copy and walking thousands of them once per item.
struct OwnedCopies {
  std::vector<OwnedItem> items;
  std::vector<int> array_index;
};

// What the user can equip, read once per import.
struct Stock {
  OwnedCopies owned;
  std::set<std::int32_t> unlocked;
  std::map<std::int32_t, std::int32_t> slot_defaults;  // slot index -> default product id, 0 for none
};

// `wanted`: the requested product ids, sorted. Null entries of the array are passed over.
OwnedCopies read_owned_copies(ArrayWrapper<OnlineProductWrapper>& owned,
                              const std::vector<std::int32_t>& wanted) {
  OwnedCopies copies;
  for (int i = 0; i < owned.Count(); ++i) {
    OnlineProductWrapper copy = owned.Get(i);
    if (copy.IsNull()) continue;
    const std::int32_t product = copy.GetProductID();
    if (!std::binary_search(wanted.begin(), wanted.end(), product)) continue;
    const ItemAttributes attributes = read_item_attributes(copy.GetAttributes());
    copies.items.push_back(OwnedItem{product, attributes.paint, attributes.team_edition, attributes.edition,
                                     copy.GetInstanceIDV2()});
    copies.array_index.push_back(i);
  }
  return copies;
}

// The products the text asks for (not the clearing ones), sorted and unique.
std::vector<std::int32_t> requested_products(const std::vector<SitePresetItem>& items) {
  std::vector<std::int32_t> products;
  for (const SitePresetItem& item : items) {
    if (item.product != 0) products.push_back(item.product);
  }
  std::sort(products.begin(), products.end());
  products.erase(std::unique(products.begin(), products.end()), products.end());
  return products;
}

std::set<std::int32_t> read_unlocked_products(ItemsWrapper& items) {
  std::set<std::int32_t> unlocked;
  ArrayWrapper<ProductWrapper> products = items.GetCachedUnlockedProducts();
  for (int i = 0; i < products.Count(); ++i) {
    ProductWrapper product = products.Get(i);
    if (!product.IsNull()) unlocked.insert(product.GetID());
  }
  return unlocked;
}

std::map<std::int32_t, std::int32_t> read_slot_defaults(ItemsWrapper& items) {
  std::map<std::int32_t, std::int32_t> defaults;
  ArrayWrapper<ProductSlotWrapper> slots = items.GetAllProductSlots();
  for (int i = 0; i < slots.Count(); ++i) {
    ProductSlotWrapper slot = slots.Get(i);
    if (slot.IsNull()) continue;
    ProductWrapper fallback = slot.GetDefaultProduct();
    defaults[slot.GetSlotIndex()] = fallback.IsNull() ? 0 : fallback.GetID();  // a later slot wins
  }
  return defaults;
}

// Equips one item into the new preset and gives its first result word. A clearing item gets the
// slot's default product written into `item.product`, which the check and the report then use.
std::string_view equip_item(LoadoutSetWrapper& preset, SitePresetItem& item, const Stock& stock,
                            ArrayWrapper<OnlineProductWrapper>& owned_array) {
  if (item.product == 0) {
    const auto found = stock.slot_defaults.find(item.slot);
    item.product = found == stock.slot_defaults.end() ? 0 : found->second;
    preset.EquipProduct(product_only(item.product), item.slot, item.team);
    return kCleared;
  }
  const bool unlocked_allowed = item.edition == 0 && item.slot >= 0 && stock.unlocked.count(item.product) > 0;
  const OwnedItemPick pick = pick_owned_item(stock.owned.items, item, unlocked_allowed);
  if (pick.index >= 0) {
    const auto chosen_at = static_cast<std::size_t>(pick.index);
    const OwnedItem& chosen = stock.owned.items[chosen_at];
    if (item.slot >= 0) {
      preset.EquipProduct(chosen.id, item.slot, item.team);
    } else {
      preset.EquipProduct(owned_array.Get(stock.owned.array_index[chosen_at]), item.team);
    }
    return chosen.paint == item.paint && chosen.team_edition == item.team_edition ? kEquipped : kOtherPaint;
  }
  if (pick.use_unlocked) {
    preset.EquipProduct(product_only(item.product), item.slot, item.team);
    return item.paint == 0 && item.team_edition == 0 ? kEquipped : kOtherPaint;
  }
  return kNotOwned;
}

LoadoutWrapper team_loadout(LoadoutSetData& data, std::int32_t team) {
  return team == 0 ? data.blue : data.orange;
}

// Whether the preset, as the game now holds it, has the item where it was asked for (anywhere in the
// team's loadout for an item without a slot).
bool preset_holds(LoadoutSetData& data, const SitePresetItem& item) {
  LoadoutWrapper loadout = team_loadout(data, item.team);
  if (loadout.IsNull()) return false;
  ArrayWrapper<int> products = loadout.GetLoadout();
  if (item.slot >= 0) {
    if (item.slot < products.Count()) return products.Get(item.slot) == item.product;
    return item.product == 0;
  }
  for (int i = 0; i < products.Count(); ++i) {
    if (products.Get(i) == item.product) return true;
  }
  return false;
}

// Climbs the preset to index 0 one swap at a time, at most kMaxPresetMoves swaps; stops early when
// there is no preset above or a swap did not move it by exactly one place.
void move_to_top(LoadoutSaveWrapper& save, const LoadoutSetWrapper& preset) {
  int index = save.GetIndex(preset);
  for (int moves = 0; index > 0 && moves < kMaxPresetMoves; ++moves) {
    const LoadoutSetWrapper above = save.GetPreset(index - 1);
    if (above.IsNull()) return;
    save.SwapPreset(above, preset);
    const int now = save.GetIndex(preset);
    if (now != index - 1) return;
    index = now;
  }
}

void append_item_entry(std::string& out, const SitePresetItem& item, std::string_view word) {
  out += R"({"team":)";
  append_decimal(out, item.team);
  out += R"(,"slot":)";
  append_decimal(out, item.slot);
  out += R"(,"product":)";
  append_decimal(out, item.product);
  out += R"(,"result":")";
  out += word;
  out += R"("})";
}

}  // namespace

http::Response import_preset(GameWrapper* game, std::string_view body) {
  SitePreset site = parse_site_preset(body);
  if (!site.ok) return unreadable_text();

  ItemsWrapper items = game->GetItemsWrapper();
  LoadoutSaveWrapper save = game->GetUserLoadoutSave();
  if (items.IsNull() || save.IsNull()) return presets_not_loaded;

  // Held to the end: a chosen copy is fetched again from it by its index.
  ArrayWrapper<OnlineProductWrapper> owned_array = items.GetOwnedProducts();
  const Stock stock{read_owned_copies(owned_array, requested_products(site.items)),
                    read_unlocked_products(items), read_slot_defaults(items)};

  LoadoutSetWrapper preset = save.AddPreset();
  if (preset.IsNull()) return no_preset_added();
  preset.Rename(site.name);

  // One result word per requested item; equip_item may fill in a cleared slot's default product.
  std::vector<SitePresetItem>& requested = site.items;
  std::vector<std::string_view> results;
  results.reserve(requested.size());
  for (SitePresetItem& item : requested) results.push_back(equip_item(preset, item, stock, owned_array));

  const std::string_view colors_word = write_preset_colors(preset.GetLoadoutData(), site.colors);

  LoadoutSetData after = preset.GetLoadoutData();
  std::string report = R"({"name":")";
  append_json_escaped(report, preset.GetName());
  report += R"(","colors":")";
  report += colors_word;
  report += R"(","items":[)";
  for (std::size_t i = 0; i < requested.size(); ++i) {
    if (results[i] != kNotOwned && !preset_holds(after, requested[i])) results[i] = kRefused;
    if (i > 0) report += ',';
    append_item_entry(report, requested[i], results[i]);
  }
  report += "]}";

  move_to_top(save, preset);
  save.EquipPreset(preset);
  return {200, std::move(report)};
}

}  // namespace presets
