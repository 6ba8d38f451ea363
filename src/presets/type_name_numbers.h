// The numbering of attribute type names while the owned copies are read on the game thread: each
// distinct name gets a number in order of first sight, with its role. Used by read_presets_snapshot.cc;
// one instance per snapshot, one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "presets/item_attributes.h"

namespace presets {

// A garage has a handful of type names, so a short linear scan (lengths differ more often than not)
// finds most names faster than hashing them; names past the first few go to a hash map.
class TypeNameNumbers {
 public:
  // Numbers into `names`, which it appends to and which must outlive it.
  explicit TypeNameNumbers(std::vector<std::string>& names) : names_(names) {}

  // The number of `type`, added on first sight. `hint` is the number most likely to match (copies
  // tend to list the same types in the same order), tried first; any value may be given.
  std::uint32_t number_of(const std::string& type, std::uint32_t hint);
  AttributeRole role(std::uint32_t number) const { return roles_[number]; }

 private:
  static constexpr std::size_t kScanned = 16;
  std::vector<std::string>& names_;
  std::vector<AttributeRole> roles_;
  std::unordered_map<std::string, std::uint32_t> later_;
};

}  // namespace presets
