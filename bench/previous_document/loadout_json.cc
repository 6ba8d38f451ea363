#include "previous_document/loadout_json.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "presets/json_text.h"
#include "presets/paint_block.h"

namespace presets {

namespace {

// Slots whose product, when there is one, is the loadout's finish.
constexpr int kPrimaryFinishSlot = 7;
constexpr int kAccentFinishSlot = 12;

// The product in `slot` when the array reaches that far and it is above 0, else `fallback`.
int finish_from_slot(ArrayWrapper<int>& products, int slot, int fallback) {
  if (products.Count() <= slot) return fallback;
  const int product = products.Get(slot);
  return product > 0 ? product : fallback;
}

// One item object, written into a buffer on the stack so that each item costs one append to the
// document instead of one per fragment. The longest head (every number at its widest, both instance
// words at 16 digits, the comma before it) is 160 characters; the types text follows when it fits.
class ItemText {
 public:
  static constexpr std::size_t kCapacity = 512;

  std::size_t room() const { return static_cast<std::size_t>(buffer_ + kCapacity - end_); }
  void put(std::string_view fragment) {
    // An empty view may carry a null pointer, which memcpy must not be given even for 0 bytes.
    if (fragment.empty()) return;
    std::memcpy(end_, fragment.data(), fragment.size());
    end_ += fragment.size();
  }
  void put_decimal(std::int32_t value) {
    // Most numbers of an item are small ids and zeros.
    if (value >= 0 && value < 10) {
      *end_++ = static_cast<char>('0' + value);
      return;
    }
    end_ = std::to_chars(end_, buffer_ + kCapacity, value).ptr;
  }
  void put_hex(std::uint64_t value) { end_ = write_hex(end_, value); }
  std::string_view text() const { return {buffer_, static_cast<std::size_t>(end_ - buffer_)}; }

 private:
  char buffer_[kCapacity];
  char* end_ = buffer_;
};

// Writes one item; `attributes` is the slot's entry in the index, or null for an item without any.
void append_item(std::string& out, const OwnedProductIndex& index, int slot, int product,
                 const ProductInstanceID& instance, const OwnedItem* attributes) {
  ItemText item;
  if (out.back() != '[') item.put(",");
  item.put("{\"slot\":");
  item.put_decimal(slot);
  item.put(",\"product\":");
  item.put_decimal(product);
  item.put(",\"paint\":");
  item.put_decimal(attributes != nullptr ? attributes->paint : 0);
  item.put(",\"team\":");
  item.put_decimal(attributes != nullptr ? attributes->team_edition : 0);
  item.put(",\"edition\":");
  item.put_decimal(attributes != nullptr ? attributes->edition : 0);
  item.put(",\"instance\":\"");
  item.put_hex(instance.upper_bits);
  item.put(":");
  item.put_hex(instance.lower_bits);
  item.put("\",\"types\":[");
  const std::string_view types = attributes != nullptr ? index.types_of(*attributes) : std::string_view();
  constexpr std::string_view kClose = "]}";
  if (types.size() + kClose.size() <= item.room()) {
    item.put(types);
    item.put(kClose);
    out += item.text();
  } else {
    out += item.text();
    out += types;
    out += kClose;
  }
}

}  // namespace

void append_loadout_json(std::string& out, const OwnedProductIndex& index, LoadoutWrapper loadout) {
  if (loadout.IsNull()) {
    out += "null";
    return;
  }
  ArrayWrapper<int> products = loadout.GetLoadout();
  const std::vector<ProductInstanceID> instances = loadout.GetOnlineLoadoutV2();

  out += "{\"items\":[";
  for (int slot = 0; slot < products.Count(); ++slot) {
    const int product = products.Get(slot);
    if (product <= 0) continue;
    const auto position = static_cast<std::size_t>(slot);
    const ProductInstanceID instance =
        position < instances.size() ? instances[position] : ProductInstanceID{};
    append_item(out, index, slot, product, instance, index.find(instance));
  }

  // Color ids are unsigned bytes: widen before writing so 200 stays 200.
  out += "],\"primary\":";
  append_decimal(out, static_cast<int>(loadout.GetPrimaryPaintColorId()));
  out += ",\"accent\":";
  append_decimal(out, static_cast<int>(loadout.GetAccentPaintColorId()));
  out += ",\"primary_finish\":";
  append_decimal(out, finish_from_slot(products, kPrimaryFinishSlot, loadout.GetPrimaryFinishId()));
  out += ",\"accent_finish\":";
  append_decimal(out, finish_from_slot(products, kAccentFinishSlot, loadout.GetAccentFinishId()));
  out += ",\"paint_raw\":\"";
  if (loadout.memory_address != 0) append_paint_block_hex(out, read_paint_block(loadout.memory_address));
  out += "\"}";
}

std::string loadout_json(const OwnedProductIndex& index, LoadoutWrapper loadout) {
  std::string out;
  append_loadout_json(out, index, loadout);
  return out;
}

}  // namespace presets
