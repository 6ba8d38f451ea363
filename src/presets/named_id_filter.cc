/*
 * Sizes the bit table once from the item count, then sets one bit per item's instance id through
 * the same bit_of that lookups use.
 */
#include "presets/named_id_filter.h"

namespace presets {

namespace {

constexpr std::size_t kBitsPerItem = 16;
constexpr std::size_t kFewestBits = 1024;

}  // namespace

NamedIdFilter::NamedIdFilter(const std::vector<SnapshotItem>& items) {
  // For 100 items, 1600 bits are wanted, so this doubles to 2048: 32 words and mask 2047, which
  // works as a modulo only for powers of two.
  std::size_t bits = kFewestBits;
  while (bits < kBitsPerItem * items.size()) bits *= 2;
  bits_.assign(bits / 64, 0);
  mask_ = bits - 1;
  for (const SnapshotItem& item : items) {
    const std::size_t bit = bit_of(item.instance);
    bits_[bit / 64] |= std::uint64_t{1} << (bit % 64);
  }
}

}  // namespace presets
