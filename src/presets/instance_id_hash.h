// A hash of an owned copy's instance id, shared by the snapshot reader (its filter of named copies)
// and the document writer (its index by id). Pure; any thread.
#pragma once

#include <cstdint>

#include "bakkesmod/wrappers/wrapperstructs.h"

namespace presets {

// splitmix64's finaliser over both words: ids that differ in a few low bits still land far apart.
struct InstanceIdHash {
  std::uint64_t operator()(const ProductInstanceID& id) const {
    std::uint64_t h = id.upper_bits * 0x9E3779B97F4A7C15u ^ id.lower_bits;
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9u;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBu;
    return h ^ (h >> 31);
  }
};

}  // namespace presets
