// The game handle the host gives a plugin. Execute() is the one call allowed from any thread: it
// queues a task for the game thread, which runs it at most once and then destroys it. Every other
// call runs on the game thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "pluginsdk/api.h"
#include "pluginsdk/items_wrapper.h"
#include "pluginsdk/loadout_wrappers.h"

class PLUGINSDK_API GameWrapper {
 public:
  explicit GameWrapper(std::uintptr_t address = 0) : memory_address(address) {}
  bool IsNull() const { return memory_address == 0; }
  // Queues `task`; the game thread calls it with the game's own GameWrapper at its next tick.
  void Execute(std::function<void(GameWrapper*)> task);
  // The host's data folder, where plugins keep their files.
  std::filesystem::path GetDataFolder() const;
  // The user's inventory; null while the game has not loaded it.
  ItemsWrapper GetItemsWrapper() const;
  // The user's saved presets; null while the game has not loaded them.
  LoadoutSaveWrapper GetUserLoadoutSave() const;

  std::uintptr_t memory_address;
};
