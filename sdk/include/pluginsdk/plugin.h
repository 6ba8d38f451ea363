// The plugin interface: the base class a plugin derives from, the handle type that `getPlugin`
// returns the address of, and the description record `exports` that the host reads on load.
#pragma once

#include <memory>

#include "pluginsdk/cvar_manager_wrapper.h"
#include "pluginsdk/game_wrapper.h"

#if defined(_WIN32)
#define PLUGIN_EXPORT extern "C" __declspec(dllexport)
#else
#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace BakkesMod::Plugin {

// The host fills both handles before it calls onLoad. No virtual destructor: the plugin handle is
// made from a pointer to the derived class, so the right destructor runs.
class BakkesModPlugin {
 public:
  std::shared_ptr<CVarManagerWrapper> cvarManager;
  std::shared_ptr<GameWrapper> gameWrapper;

  virtual void onLoad() {}
  virtual void onUnload() {}
};

// What `getPlugin` returns the address of.
using PluginHandle = std::shared_ptr<BakkesModPlugin>;
using PluginFactory = PluginHandle* (*)();
using PluginRelease = void (*)();

// The record a plugin exports as `exports`, read by the host.
struct PluginDescription {
  int api_build_version;
  const char* source_file;
  const char* class_name;
  const char* display_name;
  const char* version;
  int plugin_type;
  PluginFactory factory;
  PluginRelease release;
};

inline constexpr int kApiBuildVersion = 95;

}  // namespace BakkesMod::Plugin
