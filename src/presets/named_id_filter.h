// A one-hash bit filter of the instance ids the presets' items name, so that the game-thread reader
// (read_presets_snapshot.cc) skips decoding the attributes of a copy no item names. Built once per
// snapshot and read on the same thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bakkesmod/wrappers/wrapperstructs.h"
#include "presets/instance_id_hash.h"
#include "presets/presets_snapshot.h"

namespace presets {

// One bit per hash value, set for every named id: a clear bit proves that no item names an id; a set
// bit may be a collision, which only keeps a copy the document does not use. About 16 bits per item
// (a power of two, at least 1024), so about 6 % of the unnamed ids pass. Cheaper than a hash set,
// which cost the reader more than it saved at 250 presets.
class NamedIdFilter {
 public:
  explicit NamedIdFilter(const std::vector<SnapshotItem>& items);

  // False only when no item names `id`. Inline: it runs once per owned copy.
  bool may_be_named(const ProductInstanceID& id) const {
    const std::size_t bit = bit_of(id);
    return (bits_[bit / 64] >> (bit % 64) & 1) != 0;
  }

 private:
  std::size_t bit_of(const ProductInstanceID& id) const {
    return static_cast<std::size_t>(InstanceIdHash{}(id)) & mask_;
  }

  std::vector<std::uint64_t> bits_;
  std::size_t mask_ = 0;
};

}  // namespace presets
