// The module-wide plugin handle behind the exported getPlugin and deleteMe. The host calls both from
// one thread; neither takes a lock.
#pragma once

#include <memory>

#include "bakkesmod/plugin/bakkesmodplugin.h"

namespace plugin {

// What getPlugin hands the host the address of.
using PluginHandle = std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin>;

// The address of the module's plugin handle, after filling an empty handle with a new Liverydock
// (empty console and game handles, no server). Further calls return the same address, same object.
[[nodiscard]] PluginHandle* get_plugin_handle();

// Empties the handle, then drops the reference it held (destroying the plugin if that was the last
// one). Does nothing when the handle is already empty.
void release_plugin_handle();

}  // namespace plugin
