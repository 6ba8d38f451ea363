// Helpers shared by the simulated game's tests: the shared test support (garage loading, the paint
// block) and a loadout's products as a vector.
#pragma once

#include <vector>

#include "bakkesmod/wrappers/arraywrapper.h"
#include "bakkesmod/wrappers/items/LoadoutSaveWrapper.h"
#include "bakkesmod/wrappers/items/LoadoutSetWrapper.h"
#include "bakkesmod/wrappers/items/LoadoutWrapper.h"
#include "support/garage.h"
#include "support/paint_hex.h"

using test_support::load_garage;
using test_support::paint_block;
using test_support::paint_hex;

// The product id of every slot of `loadout`, in slot order.
inline std::vector<int> products_of(LoadoutWrapper loadout) {
  std::vector<int> products;
  ArrayWrapper<int> array = loadout.GetLoadout();
  for (int i = 0; i < array.Count(); ++i) products.push_back(array.Get(i));
  return products;
}
