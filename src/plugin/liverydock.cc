// The plugin library's face toward the host: the exported entry points getPlugin and deleteMe and the
// description record `exports`, all with C linkage. The host calls them from one thread.

#include "plugin/plugin_handle.h"
#include "plugin/version.h"
#include "pluginsdk/plugin.h"

PLUGIN_EXPORT BakkesMod::Plugin::PluginHandle* getPlugin() { return plugin::get_plugin_handle(); }

PLUGIN_EXPORT void deleteMe() { plugin::release_plugin_handle(); }

// Declared with the export marker, then defined: the definition keeps its C linkage and visibility.
PLUGIN_EXPORT BakkesMod::Plugin::PluginDescription exports;
BakkesMod::Plugin::PluginDescription exports = {
    BakkesMod::Plugin::kApiBuildVersion,
    __FILE__,
    "Liverydock",
    "Liverydock",
    LIVERYDOCK_VERSION_TEXT,
    1,
    getPlugin,
    deleteMe,
};
