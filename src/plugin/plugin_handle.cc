#include "plugin/plugin_handle.h"

#include <memory>
#include <utility>

#include "plugin/liverydock_plugin.h"

namespace plugin {

namespace {

// Dropped at library unload if the host never called deleteMe.
PluginHandle plugin_handle;

}  // namespace

PluginHandle* get_plugin_handle() {
  // Made from a Liverydock pointer, so the right destructor runs although the base has no virtual one.
  if (!plugin_handle) plugin_handle = std::make_shared<Liverydock>();
  return &plugin_handle;
}

void release_plugin_handle() {
  // The handle is emptied first; the plugin dies (if this was its last reference) when `released` goes.
  PluginHandle released = std::move(plugin_handle);
}

}  // namespace plugin
