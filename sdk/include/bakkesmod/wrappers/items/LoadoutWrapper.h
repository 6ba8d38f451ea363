// One team's loadout of a preset. Its game object holds the paint block at bytes 144..191: three
// 16-byte paint records (the loadout's own, team 0's, team 1's); the color and finish getters read
// record 0. Game thread only.
#pragma once

#include <vector>

#include "bakkesmod/wrappers/Engine/ObjectWrapper.h"
#include "bakkesmod/wrappers/arraywrapper.h"
#include "bakkesmod/wrappers/wrapperstructs.h"

class BAKKESMOD_PLUGIN_IMPORT LoadoutWrapper : public ObjectWrapper {
 public:
  LoadoutWrapper(std::uintptr_t mem);
  LoadoutWrapper(const LoadoutWrapper& other);
  LoadoutWrapper& operator=(LoadoutWrapper rhs);
  ~LoadoutWrapper();

  [[nodiscard]] bool IsNull() const;
  // The product id in each slot, indexed by slot number; 0 or less is an empty slot.
  ArrayWrapper<int> GetLoadout();
  // The instance id of the copy in each slot; may be shorter than GetLoadout().
  [[nodiscard]] std::vector<ProductInstanceID> GetOnlineLoadoutV2() const;
  unsigned char GetPrimaryPaintColorId();
  unsigned char GetAccentPaintColorId();
  int GetPrimaryFinishId();
  int GetAccentFinishId();

 private:
  struct Impl;
  std::unique_ptr<Impl> pimpl;
};
