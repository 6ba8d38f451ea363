// Wrappers of the game's loadouts: one team's loadout, a preset (a loadout set of two teams) and the
// user's saved presets. Values whose first member is the game object's address. Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pluginsdk/api.h"
#include "pluginsdk/array_wrapper.h"
#include "pluginsdk/product_instance_id.h"
#include "pluginsdk/product_wrappers.h"

// One team's loadout. Its game object holds the paint block at bytes 144..191: three 16-byte paint
// records (the loadout's own, team 0's, team 1's); the color and finish getters read record 0.
class PLUGINSDK_API LoadoutWrapper {
 public:
  explicit LoadoutWrapper(std::uintptr_t address = 0) : memory_address(address) {}
  bool IsNull() const { return memory_address == 0; }
  // The product id in each slot, indexed by slot number; 0 or less is an empty slot.
  ArrayWrapper<int> GetLoadout() const;
  // The instance id of the copy in each slot; may be shorter than GetLoadout().
  std::vector<ProductInstanceID> GetOnlineLoadoutV2() const;
  unsigned char GetPrimaryPaintColorId() const;
  unsigned char GetAccentPaintColorId() const;
  int GetPrimaryFinishId() const;
  int GetAccentFinishId() const;

  std::uintptr_t memory_address;
};

// The two loadouts of a preset: team 0's, then team 1's.
struct LoadoutSetData {
  LoadoutWrapper team0;
  LoadoutWrapper team1;
};

class PLUGINSDK_API LoadoutSetWrapper {
 public:
  explicit LoadoutSetWrapper(std::uintptr_t address = 0) : memory_address(address) {}
  bool IsNull() const { return memory_address == 0; }
  std::string GetName() const;
  void Rename(std::string name);
  LoadoutSetData GetLoadoutData() const;
  // Instance form: places the product that `instance` names into `slot` of team `team`'s loadout, or
  // does nothing when the game refuses (see the simulated game's rules).
  void EquipProduct(ProductInstanceID instance, int slot, int team);
  // Copy form: places the copy's product into the slot the game knows for it, or does nothing.
  void EquipProduct(OnlineProductWrapper copy, int team);

  std::uintptr_t memory_address;
};

class PLUGINSDK_API LoadoutSaveWrapper {
 public:
  explicit LoadoutSaveWrapper(std::uintptr_t address = 0) : memory_address(address) {}
  bool IsNull() const { return memory_address == 0; }
  ArrayWrapper<LoadoutSetWrapper> GetPresets() const;
  // The equipped preset; null when none is equipped.
  LoadoutSetWrapper GetEquippedLoadout() const;
  // Appends a preset named "New preset" holding the slot defaults; null at the preset limit.
  LoadoutSetWrapper AddPreset();
  // The preset at `index`; null when there is none.
  LoadoutSetWrapper GetPreset(int index) const;
  // The preset's position in the list, 0 for the first; -1 when it is not in the list.
  int GetIndex(LoadoutSetWrapper preset) const;
  // The two presets exchange positions; nothing happens unless both are in the list.
  void SwapPreset(LoadoutSetWrapper first, LoadoutSetWrapper second);
  void EquipPreset(LoadoutSetWrapper preset);

  std::uintptr_t memory_address;
};
