#include "presets/loadout_json.h"

#include <array>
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

// The two decimal digits of every value below 100: "00", "01", ... "99".
constexpr std::array<char, 200> make_decimal_pairs() {
  std::array<char, 200> pairs{};
  for (std::size_t v = 0; v < 100; ++v) {
    pairs[2 * v] = static_cast<char>('0' + v / 10);
    pairs[2 * v + 1] = static_cast<char>('0' + v % 10);
  }
  return pairs;
}
constexpr std::array<char, 200> kDecimalPairs = make_decimal_pairs();

// The number of hexadecimal digits of `value` without leading zeros (zero has one).
int hex_digit_count(std::uint64_t value) {
#if defined(__GNUC__)
  return value == 0 ? 1 : (67 - __builtin_clzll(value)) / 4;
#else
  int digits = 1;
  while ((value >>= 4) != 0) ++digits;
  return digits;
#endif
}

// The eight lower-case hexadecimal digits of the low 32 bits of `value`, most significant first.
// Every nibble is spread into a byte of its own, and all eight become characters in one step: '0'
// is added to each, and 'a' - '9' - 1 more to those of 10 and above.
void put_eight_hex_digits(std::uint64_t value, char* text) {
  std::uint64_t v = value & 0xFFFFFFFFu;
  v = (v | v << 16) & 0x0000FFFF0000FFFFu;
  v = (v | v << 8) & 0x00FF00FF00FF00FFu;
  v = (v | v << 4) & 0x0F0F0F0F0F0F0F0Fu;  // nibble k of the value is now byte k
  const std::uint64_t tens = ((v + 0x0606060606060606u) >> 4) & 0x0101010101010101u;
  v += 0x3030303030303030u + tens * ('a' - '9' - 1);
#if defined(__GNUC__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // Byte 7, the most significant digit, goes first.
  v = __builtin_bswap64(v);
  std::memcpy(text, &v, sizeof v);
#else
  for (int i = 0; i < 8; ++i) text[i] = static_cast<char>(v >> (8 * (7 - i)));
#endif
}

// The text of one loadout, gathered in a buffer on the stack and handed to the document in few large
// appends instead of one per fragment. Callers make room for a part before writing it: the longest
// item head (every number at its widest, both instance words at 16 digits, the comma before it) is 160
// characters, the loadout's tail 180; only a types text may be longer than the buffer.
class LoadoutText {
 public:
  static constexpr std::size_t kCapacity = 8192;
  static constexpr std::size_t kPartRoom = 256;

  explicit LoadoutText(std::string& out) : out_(out) {}
  LoadoutText(const LoadoutText&) = delete;
  LoadoutText& operator=(const LoadoutText&) = delete;

  // Hands the gathered text to the document. Must be called before the buffer goes away.
  void flush() {
    out_.append(buffer_, static_cast<std::size_t>(end_ - buffer_));
    end_ = buffer_;
  }
  // Makes sure that `size` more characters fit without a check of their own.
  void make_room(std::size_t size) {
    if (static_cast<std::size_t>(buffer_ + kCapacity - end_) < size) flush();
  }
  // A fragment of any length: one that does not fit goes to the document directly.
  void put_any(std::string_view fragment) {
    make_room(fragment.size());
    if (fragment.size() > kCapacity) {
      out_.append(fragment.data(), fragment.size());
      return;
    }
    put(fragment);
  }

  // The writers below need room made for them.
  void put(std::string_view fragment) {
    std::memcpy(end_, fragment.data(), fragment.size());
    end_ += fragment.size();
  }
  void put_decimal(std::int32_t value) {
    // Most numbers of an item are ids below 10,000 and zeros.
    if (value < 0 || value >= 10000) {
      end_ = std::to_chars(end_, buffer_ + kCapacity, value).ptr;
      return;
    }
    const auto v = static_cast<std::size_t>(value);
    if (v < 10) {
      *end_++ = static_cast<char>('0' + v);
    } else if (v < 100) {
      std::memcpy(end_, &kDecimalPairs[2 * v], 2);
      end_ += 2;
    } else if (v < 1000) {
      *end_ = static_cast<char>('0' + v / 100);
      std::memcpy(end_ + 1, &kDecimalPairs[2 * (v % 100)], 2);
      end_ += 3;
    } else {
      std::memcpy(end_, &kDecimalPairs[2 * (v / 100)], 2);
      std::memcpy(end_ + 2, &kDecimalPairs[2 * (v % 100)], 2);
      end_ += 4;
    }
  }
  // Lower-case hexadecimal without leading zeros. All 16 digits are written to digits[16..32) and the
  // wanted last ones copied as a fixed 16 bytes, which may reach up to 15 bytes past them (hence the
  // slack at the end); the extra bytes are overwritten by what follows.
  void put_hex(std::uint64_t value) {
    char digits[48];
    put_eight_hex_digits(value >> 32, digits + 16);
    put_eight_hex_digits(value, digits + 24);
    const int count = hex_digit_count(value);
    std::memcpy(end_, digits + 32 - count, 16);
    end_ += count;
  }
  void put_paint_block_hex(std::uint64_t loadout_address) {
    write_paint_block_hex(end_, loadout_address);
    end_ += kPaintBlockHexSize;
  }

 private:
  std::string& out_;
  char buffer_[kCapacity];
  char* end_ = buffer_;
};

// Writes one item; `attributes` is the slot's entry in the index, or null for an item without any.
void put_item(LoadoutText& text, const OwnedProductIndex& index, bool first, int slot, int product,
              const ProductInstanceID& instance, const OwnedItemEntry* attributes) {
  text.make_room(LoadoutText::kPartRoom);
  text.put(first ? "{\"slot\":" : ",{\"slot\":");
  text.put_decimal(slot);
  text.put(",\"product\":");
  text.put_decimal(product);
  text.put(",\"paint\":");
  text.put_decimal(attributes != nullptr ? attributes->paint : 0);
  text.put(",\"team\":");
  text.put_decimal(attributes != nullptr ? attributes->team : 0);
  text.put(",\"edition\":");
  text.put_decimal(attributes != nullptr ? attributes->edition : 0);
  text.put(",\"instance\":\"");
  text.put_hex(instance.first_word);
  text.put(":");
  text.put_hex(instance.second_word);
  text.put("\",\"types\":[");
  if (attributes != nullptr) text.put_any(types_of(index, *attributes));
  text.make_room(2);
  text.put("]}");
}

}  // namespace

void append_loadout_json(std::string& out, const OwnedProductIndex& index, LoadoutWrapper loadout) {
  if (loadout.IsNull()) {
    out += "null";
    return;
  }
  const ArrayWrapper<int> products = loadout.GetLoadout();
  const std::vector<ProductInstanceID> instances = loadout.GetOnlineLoadoutV2();

  LoadoutText text(out);
  text.make_room(LoadoutText::kPartRoom);
  text.put("{\"items\":[");
  bool first = true;
  for (int slot = 0; slot < products.Count(); ++slot) {
    const int product = products.Get(slot);
    if (product <= 0) continue;
    const auto position = static_cast<std::size_t>(slot);
    const ProductInstanceID instance = position < instances.size() ? instances[position] : ProductInstanceID{};
    put_item(text, index, first, slot, product, instance, find_owned_item(index, instance));
    first = false;
  }

  // Colour ids are unsigned bytes: widen before writing so 200 stays 200.
  text.make_room(LoadoutText::kPartRoom);
  text.put("],\"primary\":");
  text.put_decimal(static_cast<int>(loadout.GetPrimaryPaintColorId()));
  text.put(",\"accent\":");
  text.put_decimal(static_cast<int>(loadout.GetAccentPaintColorId()));
  text.put(",\"primary_finish\":");
  text.put_decimal(finish_from_slot(products, kPrimaryFinishSlot, loadout.GetPrimaryFinishId()));
  text.put(",\"accent_finish\":");
  text.put_decimal(finish_from_slot(products, kAccentFinishSlot, loadout.GetAccentFinishId()));
  text.put(",\"paint_raw\":\"");
  if (loadout.memory_address != 0) text.put_paint_block_hex(loadout.memory_address);
  text.put("\"}");
  text.flush();
}

std::string loadout_json(const OwnedProductIndex& index, LoadoutWrapper loadout) {
  std::string out;
  append_loadout_json(out, index, loadout);
  return out;
}
