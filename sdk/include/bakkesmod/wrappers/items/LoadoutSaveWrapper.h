// The user's saved presets: the list, the equipped one, and adding, moving and equipping presets.
// Game thread only.
#pragma once

#include "bakkesmod/wrappers/arraywrapper.h"
#include "bakkesmod/wrappers/items/LoadoutSetWrapper.h"

class BAKKESMOD_PLUGIN_IMPORT LoadoutSaveWrapper : public ObjectWrapper {
 public:
  LoadoutSaveWrapper(std::uintptr_t mem);
  LoadoutSaveWrapper(const LoadoutSaveWrapper& other);
  LoadoutSaveWrapper& operator=(LoadoutSaveWrapper rhs);
  ~LoadoutSaveWrapper();

  [[nodiscard]] bool IsNull() const;
  // The preset at `index`; null when there is none.
  [[nodiscard]] LoadoutSetWrapper GetPreset(int index) const;
  [[nodiscard]] ArrayWrapper<LoadoutSetWrapper> GetPresets() const;
  // The equipped preset; null when none is equipped.
  [[nodiscard]] LoadoutSetWrapper GetEquippedLoadout() const;
  void EquipPreset(const LoadoutSetWrapper& preset) const;
  // Appends a preset named "New preset" holding the slot defaults; null at the preset limit.
  [[nodiscard]] LoadoutSetWrapper AddPreset();
  // The two presets exchange positions; nothing happens unless both are in the list.
  void SwapPreset(const LoadoutSetWrapper& a, const LoadoutSetWrapper& b);
  // The preset's position in the list, 0 for the first; -1 when it is not in the list.
  [[nodiscard]] int GetIndex(const LoadoutSetWrapper& preset_wrapper) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> pimpl;
};
