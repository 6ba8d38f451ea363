// Records kept in the order they were added, with an open-addressing hash index on a key that each
// record carries. The presets document writer's index of owned copies and its table of shared types
// texts use it while one document is built. Not thread-safe; one owner at a time.
//
// Why not std::unordered_map: a flat array of records plus a table of 32-bit slots costs no node per
// record, and a lookup is about one probe. Measured on presets_document/heavy (5,000 owned copies),
// with std::unordered_map in place of it for the instance ids the document took 2.2 and 3.1 ms of CPU
// against 1.6 and 2.7 ms with it, in the same two runs on a loaded machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace presets {

// `KeyOf` is a functor giving a record's key (by reference); `Hash` maps a key to a word whose low
// bits are well spread, since the slot is the hash masked to a power of two.
template <typename Record, typename KeyOf, typename Hash>
class FlatHashIndex {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  // Makes room for `count` records, so that adding that many neither grows the records nor the slots.
  void reserve(std::size_t count) {
    records_.reserve(count);
    grow_slots(count);
  }

  // The position of the record whose key equals `key`, or npos.
  template <typename Key>
  [[nodiscard]] std::size_t find(const Key& key) const {
    if (slots_.empty()) return npos;
    const std::uint32_t slot = slots_[probe(key)];
    return slot == 0 ? npos : slot - 1;
  }

  // Adds `record` unless a record with an equal key is there already, which is then left unchanged.
  // Returns the position of the record with that key and whether `record` was added.
  std::pair<std::size_t, bool> insert(Record record) {
    grow_slots(records_.size() + 1);
    const std::size_t s = probe(KeyOf{}(record));
    if (slots_[s] != 0) return {slots_[s] - 1, false};
    records_.push_back(std::move(record));
    slots_[s] = static_cast<std::uint32_t>(records_.size());
    return {records_.size() - 1, true};
  }

  // The record at `position`, a position below size(). The key of a record must not be changed.
  [[nodiscard]] Record& operator[](std::size_t position) { return records_[position]; }
  [[nodiscard]] const Record& operator[](std::size_t position) const { return records_[position]; }
  [[nodiscard]] std::size_t size() const { return records_.size(); }

 private:
  // Slot counts are powers of two, at least this many, and at most half of the slots are used.
  static constexpr std::size_t kMinimumSlots = 16;

  // The slot that names the record with `key`, or the free slot where it belongs. A free slot always
  // exists: the table is at most half full.
  template <typename Key>
  std::size_t probe(const Key& key) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t s = static_cast<std::size_t>(Hash{}(key)) & mask;; s = (s + 1) & mask) {
      const std::uint32_t slot = slots_[s];
      if (slot == 0 || KeyOf{}(records_[slot - 1]) == key) return s;
    }
  }

  void grow_slots(std::size_t count) {
    if (count <= slots_.size() / 2) return;
    std::size_t size = kMinimumSlots;
    while (size / 2 < count) size *= 2;
    slots_.assign(size, 0);
    const std::size_t mask = size - 1;
    for (std::size_t p = 0; p < records_.size(); ++p) {
      std::size_t s = static_cast<std::size_t>(Hash{}(KeyOf{}(records_[p]))) & mask;
      while (slots_[s] != 0) s = (s + 1) & mask;
      slots_[s] = static_cast<std::uint32_t>(p + 1);
    }
  }

  std::vector<Record> records_;
  std::vector<std::uint32_t> slots_;  // 0 is a free slot, p + 1 names records_[p]
};

}  // namespace presets
