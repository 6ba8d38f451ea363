// The owned copies as the presets document's writer looks them up: each distinct instance id with what
// its copy says (paint, team edition, edition) and its types text, written once per distinct sequence
// of type names. Built from a PresetsSnapshot by presets_document_from.cc, off the game thread; read-only
// once built.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "presets/flat_hash_index.h"
#include "presets/instance_id_hash.h"
#include "presets/presets_snapshot.h"

namespace presets {

// Where a copy's types text (JSON strings joined by commas) stands in the table's text.
struct TypesSpan {
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
};

// What an item whose instance id is `id` says of its copy: all an item needs in one record, so that
// writing an item reads one record beside the hash slot.
struct CopyOfId {
  ProductInstanceID id{};
  std::int32_t paint = 0;
  std::int32_t team_edition = 0;
  std::int32_t edition = 0;
  TypesSpan types;
};

class CopyTable {
 public:
  // Indexes every copy of `snapshot`; a later copy of an id replaces the earlier one. Holds a reference
  // to `snapshot`, which must outlive the table.
  explicit CopyTable(const PresetsSnapshot& snapshot);

  // What the copy named by `id` says, or null when no copy has that id.
  const CopyOfId* find(const ProductInstanceID& id) const {
    const std::size_t position = by_id_.find(id);
    return position == by_id_.npos ? nullptr : &by_id_[position];
  }

  // The copy's types text, without the brackets.
  std::string_view types_of(const CopyOfId& copy) const {
    return std::string_view(text_).substr(copy.types.offset, copy.types.size);
  }

 private:
  struct IdOf {
    const ProductInstanceID& operator()(const CopyOfId& entry) const { return entry.id; }
  };
  // A sequence of up to four type-name numbers packed 16 bits a number (number + 1, so no two sequences
  // share a key), and the types text written for it.
  struct SharedText {
    std::uint64_t key;
    TypesSpan span;
  };
  struct KeyOf {
    const std::uint64_t& operator()(const SharedText& text) const { return text.key; }
  };
  struct KeyHash {
    std::uint64_t operator()(std::uint64_t key) const {
      ProductInstanceID id{};
      id.upper_bits = key;
      return InstanceIdHash{}(id);
    }
  };

  TypesSpan place_types(const std::vector<std::string>& listings, const SnapshotCopy& copy);

  const PresetsSnapshot& snapshot_;
  FlatHashIndex<CopyOfId, IdOf, InstanceIdHash> by_id_;
  FlatHashIndex<SharedText, KeyOf, KeyHash> shared_;
  std::string text_;  // the types texts
};

}  // namespace presets
