// The game handle the host gives a plugin. Execute() is the one call allowed from any thread: it
// queues a task for the game thread, which runs it at most once and then destroys it. Every other
// call runs on the game thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <typeindex>

#include "bakkesmod/plugin/bakkesmodsdk.h"
#include "bakkesmod/wrappers/items/ItemsWrapper.h"
#include "bakkesmod/wrappers/items/LoadoutSaveWrapper.h"

class BAKKESMOD_PLUGIN_IMPORT GameWrapper {
 public:
  // `pluginType` and `idx` are the PluginInfo type and the class of the plugin this handle is for.
  GameWrapper(std::uintptr_t mem, long pluginType, std::type_index idx);
  GameWrapper(const GameWrapper& other);
  GameWrapper& operator=(GameWrapper rhs);
  ~GameWrapper();

  // The user's inventory; null while the game has not loaded it.
  ItemsWrapper GetItemsWrapper();
  // The user's saved presets; null while the game has not loaded them.
  [[nodiscard]] LoadoutSaveWrapper GetUserLoadoutSave() const;
  // Queues `theLambda`; the game thread calls it with a game handle at its next tick.
  void Execute(std::function<void(GameWrapper*)> theLambda);
  // The host's data folder, where plugins keep their files.
  std::filesystem::path GetDataFolder();

  struct Impl;
  std::unique_ptr<Impl> pimpl;
};
