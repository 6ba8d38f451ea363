// Helpers shared by the simulated game's tests: load a garage that must load, and read a loadout's
// paint block as the plugin does (48 bytes at byte 144 of the object the wrapper points at).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "pluginsdk/loadout_wrappers.h"
#include "pluginsdk/sim/garage.h"

inline sim::GamePtr load_or_fail(std::string_view text) {
  sim::GarageLoad load = sim::load_garage_text(text, "garage.json");
  EXPECT_EQ(load.error, "");
  return std::move(load.game);
}

inline unsigned char* paint_block(const LoadoutWrapper& loadout) {
  return reinterpret_cast<unsigned char*>(loadout.memory_address) + 144;
}

inline std::string paint_hex(const LoadoutWrapper& loadout) {
  std::string text;
  char pair[3];
  for (int i = 0; i < 48; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", paint_block(loadout)[i]);
    text += pair;
  }
  return text;
}

inline std::vector<int> products_of(const LoadoutWrapper& loadout) {
  std::vector<int> products;
  ArrayWrapper<int> array = loadout.GetLoadout();
  for (int i = 0; i < array.Count(); ++i) products.push_back(array.Get(i));
  return products;
}
