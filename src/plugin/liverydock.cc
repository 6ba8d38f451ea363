// The plugin library's face toward the host: the exported entry points getPlugin and deleteMe and the
// description record `exports`, all with C linkage. The host calls them from one thread.

#include <cstdint>

#include "bakkesmod/plugin/bakkesmodplugin.h"
#include "plugin/facts.h"
#include "plugin/plugin_handle.h"

extern "C" {

BAKKESMOD_PLUGIN_EXPORT std::uintptr_t getPlugin() {
  return reinterpret_cast<std::uintptr_t>(plugin::get_plugin_handle());
}

BAKKESMOD_PLUGIN_EXPORT void deleteMe() { plugin::release_plugin_handle(); }

BAKKESMOD_PLUGIN_EXPORT BakkesMod::Plugin::PluginInfo exports = {
    BAKKESMOD_PLUGIN_API_VERSION, __FILE__,  "Liverydock", "Liverydock", LIVERYDOCK_VERSION_TEXT,
    PLUGINTYPE_FREEPLAY,          getPlugin, deleteMe,
};

}  // extern "C"
