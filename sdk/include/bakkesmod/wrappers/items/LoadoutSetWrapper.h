// A preset: a named loadout set of two teams, and the game's rules for equipping products into it.
// Game thread only.
#pragma once

#include <string>

#include "bakkesmod/wrappers/items/LoadoutWrapper.h"
#include "bakkesmod/wrappers/items/OnlineProductWrapper.h"
#include "bakkesmod/wrappers/wrapperstructs.h"

// The two loadouts of a preset: team 0's (blue), then team 1's (orange).
struct LoadoutSetData {
  LoadoutWrapper blue;
  LoadoutWrapper orange;
};

class BAKKESMOD_PLUGIN_IMPORT LoadoutSetWrapper : public ObjectWrapper {
 public:
  LoadoutSetWrapper(std::uintptr_t mem);
  LoadoutSetWrapper(const LoadoutSetWrapper& other);
  LoadoutSetWrapper& operator=(LoadoutSetWrapper rhs);
  ~LoadoutSetWrapper();

  [[nodiscard]] bool IsNull() const;
  [[nodiscard]] std::string GetName() const;
  void Rename(const std::string& new_name);
  // Copy form: places the copy's product into the slot the game knows for it, or does nothing.
  void EquipProduct(const OnlineProductWrapper& online_product, int team);
  // Instance form: places the product that `instance_id` names into `slot_id` of team `team`'s
  // loadout, or does nothing when the game refuses.
  void EquipProduct(const ProductInstanceID& instance_id, int slot_id, int team);
  [[nodiscard]] LoadoutSetData GetLoadoutData() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> pimpl;
};
