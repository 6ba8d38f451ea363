#include "presets/loadout_json.h"

#include <cstdint>
#include <vector>

#include "presets/json_text.h"

namespace {

// Slots whose product, when there is one, is the loadout's finish.
constexpr int kPrimaryFinishSlot = 7;
constexpr int kAccentFinishSlot = 12;

// What a slot carries when its instance id is not among the owned items.
const ItemAttributes kNoAttributes{};

// The product in `slot` when the array reaches that far and it is above 0, else `fallback`.
int finish_from_slot(const ArrayWrapper<int>& products, int slot, int fallback) {
  if (products.Count() <= slot) return fallback;
  const int product = products.Get(slot);
  return product > 0 ? product : fallback;
}

void append_item(std::string& out, int slot, int product, const ProductInstanceID& instance,
                 const ItemAttributes& attributes) {
  if (out.back() != '[') out += ',';
  out += "{\"slot\":";
  append_decimal(out, slot);
  out += ",\"product\":";
  append_decimal(out, product);
  out += ",\"paint\":";
  append_decimal(out, attributes.paint);
  out += ",\"team\":";
  append_decimal(out, attributes.team);
  out += ",\"edition\":";
  append_decimal(out, attributes.edition);
  out += ",\"instance\":\"";
  append_hex(out, instance.first_word);
  out += ':';
  append_hex(out, instance.second_word);
  out += "\",\"types\":[";
  out += attributes.types;
  out += "]}";
}

}  // namespace

void append_loadout_json(std::string& out, const OwnedProductIndex& index, LoadoutWrapper loadout) {
  if (loadout.IsNull()) {
    out += "null";
    return;
  }
  const ArrayWrapper<int> products = loadout.GetLoadout();
  const std::vector<ProductInstanceID> instances = loadout.GetOnlineLoadoutV2();

  out += "{\"items\":[";
  for (int slot = 0; slot < products.Count(); ++slot) {
    const int product = products.Get(slot);
    if (product <= 0) continue;
    const auto position = static_cast<std::size_t>(slot);
    const ProductInstanceID instance = position < instances.size() ? instances[position] : ProductInstanceID{};
    const auto found = index.find(instance);
    append_item(out, slot, product, instance, found != index.end() ? found->second : kNoAttributes);
  }

  // Colour ids are unsigned bytes: widen before writing so 200 stays 200.
  out += "],\"primary\":";
  append_decimal(out, static_cast<int>(loadout.GetPrimaryPaintColorId()));
  out += ",\"accent\":";
  append_decimal(out, static_cast<int>(loadout.GetAccentPaintColorId()));
  out += ",\"primary_finish\":";
  append_decimal(out, finish_from_slot(products, kPrimaryFinishSlot, loadout.GetPrimaryFinishId()));
  out += ",\"accent_finish\":";
  append_decimal(out, finish_from_slot(products, kAccentFinishSlot, loadout.GetAccentFinishId()));
  out += ",\"paint_raw\":\"";
  if (loadout.memory_address != 0) append_paint_block_hex(out, loadout.memory_address);
  out += "\"}";
}

std::string loadout_json(const OwnedProductIndex& index, LoadoutWrapper loadout) {
  std::string out;
  append_loadout_json(out, index, loadout);
  return out;
}
