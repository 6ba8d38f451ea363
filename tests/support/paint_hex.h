// The paint block of a simulated loadout as the tests compare it: the 48 bytes at byte 144 of the
// object a loadout wrapper points at, where the game keeps them and the plugin reads and writes them.
// Stated here on its own, apart from the game's and the plugin's definitions, so that a test catches
// either of them moving. Test thread, while no game thread runs.
#pragma once

#include <cstddef>
#include <string>

#include "bakkesmod/wrappers/items/LoadoutSaveWrapper.h"
#include "bakkesmod/wrappers/items/LoadoutSetWrapper.h"
#include "bakkesmod/wrappers/items/LoadoutWrapper.h"

namespace test_support {

inline constexpr std::size_t kPaintBlockAt = 144;
inline constexpr std::size_t kPaintBlockBytes = 48;

// The first byte of the block. REQUIRES: the loadout has a game object.
[[nodiscard]] unsigned char* paint_block(LoadoutWrapper& loadout);

// The 48 bytes as 96 lower-case hex digits; "" for a loadout without a game object.
[[nodiscard]] std::string paint_hex(LoadoutWrapper& loadout);

}  // namespace test_support
