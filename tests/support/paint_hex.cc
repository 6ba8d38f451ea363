#include "support/paint_hex.h"

#include <cstdint>
#include <cstdio>

namespace test_support {

unsigned char* paint_block(LoadoutWrapper& loadout) {
  return reinterpret_cast<unsigned char*>(loadout.memory_address) + kPaintBlockAt;
}

std::string paint_hex(LoadoutWrapper& loadout) {
  if (loadout.IsNull()) return "";
  const unsigned char* block = paint_block(loadout);
  std::string text;
  char pair[3];
  for (std::size_t i = 0; i < kPaintBlockBytes; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", block[i]);
    text += pair;
  }
  return text;
}

}  // namespace test_support
