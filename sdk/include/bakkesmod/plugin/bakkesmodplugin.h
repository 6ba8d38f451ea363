// The plugin interface: the base class a plugin derives from, the record `exports` a plugin library
// exports for the host to read on load, and BAKKESMOD_PLUGIN, which defines a plugin's entry points.
#pragma once

#include <cstdint>
#include <memory>

#include "bakkesmod/plugin/bakkesmodsdk.h"
#include "bakkesmod/wrappers/GameWrapper.h"
#include "bakkesmod/wrappers/cvarmanagerwrapper.h"

namespace BakkesMod::Plugin {

class BakkesModPlugin;

// getPlugin returns the address of the library's std::shared_ptr that holds its plugin object.
using GetPluginFunc = std::uintptr_t (*)();
using deleteFunc = void (*)();

// The record a plugin library exports as `exports`, read by the host before anything else.
struct PluginInfo {
  short apiBuildVersion;           // BAKKESMOD_PLUGIN_API_VERSION when the plugin was built
  const char* fileName;            // the plugin's main source file
  const char* className;           // the plugin class's name
  const char* pluginName;          // shown to the user
  const char* pluginVersion;       // shown to the user
  const unsigned long pluginType;  // PLUGINTYPE flags
  GetPluginFunc initializeFunc;    // getPlugin
  deleteFunc delFunc;              // deleteMe
};

// The plugin's base. The host fills both handles before it calls onLoad. No virtual destructor: the
// plugin's handle is made from a pointer to the derived class, so the right destructor runs. Marked
// for export, so a plugin library exports these members too.
class BAKKESMOD_PLUGIN_EXPORT BakkesModPlugin {
 public:
  std::shared_ptr<CVarManagerWrapper> cvarManager;
  std::shared_ptr<GameWrapper> gameWrapper;

  virtual void onLoad() {}
  virtual void onUnload() {}
};

}  // namespace BakkesMod::Plugin

// Defines a plugin library's three entry points for `classType`: getPlugin makes the one plugin object
// on first call and returns the address of its handle; deleteMe empties the handle; `exports`
// describes the plugin.
#define BAKKESMOD_PLUGIN(classType, pluginName, pluginVersion, pluginType)                       \
  static std::shared_ptr<classType> singleton;                                                   \
  extern "C" {                                                                                   \
  BAKKESMOD_PLUGIN_EXPORT std::uintptr_t getPlugin() {                                           \
    if (!singleton) singleton = std::shared_ptr<classType>(new classType());                     \
    return reinterpret_cast<std::uintptr_t>(&singleton);                                         \
  }                                                                                              \
  BAKKESMOD_PLUGIN_EXPORT void deleteMe() {                                                      \
    if (singleton) singleton = nullptr;                                                          \
  }                                                                                              \
  BAKKESMOD_PLUGIN_EXPORT BakkesMod::Plugin::PluginInfo exports = {BAKKESMOD_PLUGIN_API_VERSION, \
                                                                   __FILE__,                     \
                                                                   #classType,                   \
                                                                   pluginName,                   \
                                                                   pluginVersion,                \
                                                                   pluginType,                   \
                                                                   getPlugin,                    \
                                                                   deleteMe};                    \
  }
