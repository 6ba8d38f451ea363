#include "presets/loadout_json.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "presets/json_text.h"

namespace {

// Slots whose product, when there is one, is the loadout's finish.
constexpr int kPrimaryFinishSlot = 7;
constexpr int kAccentFinishSlot = 12;

// The product in `slot` when the array reaches that far and it is above 0, else `fallback`.
int finish_from_slot(const ArrayWrapper<int>& products, int slot, int fallback) {
  if (products.Count() <= slot) return fallback;
  const int product = products.Get(slot);
  return product > 0 ? product : fallback;
}

// One item object, written into a buffer on the stack so that each item costs a few appends to the
// document instead of one per fragment. The longest head (every number at its widest, both instance
// words at 16 digits, the comma before it) is 160 characters.
class ItemHead {
 public:
  void put(std::string_view fragment) {
    std::memcpy(end_, fragment.data(), fragment.size());
    end_ += fragment.size();
  }
  void put_decimal(std::int32_t value) { end_ = std::to_chars(end_, buffer_ + sizeof buffer_, value).ptr; }
  void put_hex(std::uint64_t value) { end_ = std::to_chars(end_, buffer_ + sizeof buffer_, value, 16).ptr; }
  std::string_view text() const { return {buffer_, static_cast<std::size_t>(end_ - buffer_)}; }

 private:
  char buffer_[192];
  char* end_ = buffer_;
};

// Writes one item; `attributes` is the slot's entry in the index, or null for an item without any.
void append_item(std::string& out, const OwnedProductIndex& index, int slot, int product,
                 const ProductInstanceID& instance, const OwnedItemEntry* attributes) {
  ItemHead head;
  if (out.back() != '[') head.put(",");
  head.put("{\"slot\":");
  head.put_decimal(slot);
  head.put(",\"product\":");
  head.put_decimal(product);
  head.put(",\"paint\":");
  head.put_decimal(attributes != nullptr ? attributes->paint : 0);
  head.put(",\"team\":");
  head.put_decimal(attributes != nullptr ? attributes->team : 0);
  head.put(",\"edition\":");
  head.put_decimal(attributes != nullptr ? attributes->edition : 0);
  head.put(",\"instance\":\"");
  head.put_hex(instance.first_word);
  head.put(":");
  head.put_hex(instance.second_word);
  head.put("\",\"types\":[");
  out += head.text();
  if (attributes != nullptr) out += types_of(index, *attributes);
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
    append_item(out, index, slot, product, instance, find_owned_item(index, instance));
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
