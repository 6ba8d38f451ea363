// Loading and unloading the plugin library the way the game's modding host does. Both run on the
// host's game thread: onLoad, onUnload and the plugin's commands all run there.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "bakkesmod/plugin/bakkesmodplugin.h"
#include "pluginsdk/sim/console.h"
#include "pluginsdk/sim/garage.h"

namespace host {

struct LoadedPlugin {
  void* library = nullptr;
  const BakkesMod::Plugin::PluginInfo* info = nullptr;
  // The library's handle of its plugin object (what getPlugin returns the address of); never copied.
  std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin>* handle = nullptr;
};

// A loaded plugin, or one line saying why there is none (the library is closed again then).
struct PluginLoad {
  std::optional<LoadedPlugin> plugin;
  std::string error;
};

// Opens `file`, reads `exports` (refusing a plugin built for another API build version), calls its
// factory (getPlugin), fills the plugin's console and game handles and calls onLoad.
// REQUIRES: game thread.
[[nodiscard]] PluginLoad load_plugin(const std::filesystem::path& file, sim::Game& game,
                                     sim::Console& console);

// onUnload; then runs the game tasks already queued (they are plugin code); then forgets the
// plugin's console commands; then the release entry point (deleteMe); then closes the library. No
// plugin code can run afterwards.
// REQUIRES: game thread.
void unload_plugin(const LoadedPlugin& plugin, sim::Game& game, sim::Console& console);

}  // namespace host
