// The instance id of one owned copy of an item: two unsigned 64-bit words, first word first.
// The plugin copies, compares and prints it; only the game gives it meaning.
#pragma once

#include <cstdint>

struct ProductInstanceID {
  std::uint64_t first_word = 0;
  std::uint64_t second_word = 0;
};

inline bool operator==(const ProductInstanceID& a, const ProductInstanceID& b) {
  return a.first_word == b.first_word && a.second_word == b.second_word;
}
inline bool operator!=(const ProductInstanceID& a, const ProductInstanceID& b) { return !(a == b); }
