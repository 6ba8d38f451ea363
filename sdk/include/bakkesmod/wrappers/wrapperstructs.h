// Plain records the wrappers hand out by value. Of the SDK's many, the stand-in has the one the
// plugin uses: the instance id of one owned copy of an item.
#pragma once

#include <string>

#include "bakkesmod/plugin/bakkesmodsdk.h"

// Two 64-bit words, upper first. The plugin copies, compares and prints it; only the game gives it
// meaning.
struct ProductInstanceID {
  unsigned long long upper_bits;
  unsigned long long lower_bits;

  friend bool operator==(const ProductInstanceID& a, const ProductInstanceID& b) {
    return a.upper_bits == b.upper_bits && a.lower_bits == b.lower_bits;
  }
  friend bool operator!=(const ProductInstanceID& a, const ProductInstanceID& b) { return !(a == b); }
};
