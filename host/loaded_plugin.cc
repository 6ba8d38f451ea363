/*
 * Brings a plugin library up step by step and takes it down again. Loading checks the file, opens
 * it, checks its record and obtains the plugin object before it fills that object's handles; a
 * failed check returns through load_failure with the reason. Success hands back the library
 * handle, the record and the object's handle, and unloading uses all three. The last two point
 * into the open library, so closing it comes last.
 */
#include "loaded_plugin.h"

#include <memory>
#include <system_error>
#include <typeindex>
#include <typeinfo>

#include "platform.h"
#include "pluginsdk/sim/game_control.h"

namespace host {

namespace {

// The caller has built the message before this body runs, so it may quote the record, whose memory
// goes away with the library.
PluginLoad load_failure(void* library, std::string error) {
  if (library != nullptr) close_library(library);
  return PluginLoad{std::nullopt, std::move(error)};
}

}  // namespace

PluginLoad load_plugin(const std::filesystem::path& file, sim::Game& game, sim::Console& console) {
  std::error_code error;
  // With the error_code overload, a path that can't be examined counts as no file instead of
  // throwing.
  if (!std::filesystem::is_regular_file(file, error)) {
    return load_failure(nullptr,
                        "no plugin library at " + file.string() + " (build it, or pass --plugin FILE)");
  }
  // An absolute path, so the loader never searches its library path for a bare file name.
  const LibraryOpen opened = open_library(std::filesystem::absolute(file, error));
  if (opened.handle == nullptr) {
    return load_failure(nullptr, "can't load the plugin " + file.string() + ": " + opened.error);
  }
  const auto* info = static_cast<const BakkesMod::Plugin::PluginInfo*>(find_symbol(opened.handle, "exports"));
  if (info == nullptr || info->initializeFunc == nullptr || info->delFunc == nullptr) {
    return load_failure(
        opened.handle,
        file.string() + " is not a plugin: it has no exports record with getPlugin and deleteMe");
  }
  if (info->apiBuildVersion != BAKKESMOD_PLUGIN_API_VERSION) {
    return load_failure(opened.handle, file.string() + " was built for API build version " +
                                           std::to_string(info->apiBuildVersion) + ", this host loads " +
                                           std::to_string(BAKKESMOD_PLUGIN_API_VERSION));
  }

  // getPlugin gives the address of the library's std::shared_ptr of its plugin object.
  auto* handle =
      reinterpret_cast<std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin>*>(info->initializeFunc());
  // delFunc is library code, so it has to run before load_failure closes the library.
  if (handle == nullptr || !*handle) {
    info->delFunc();
    return load_failure(opened.handle, file.string() + ": getPlugin gave no plugin");
  }
  BakkesMod::Plugin::BakkesModPlugin& plugin = **handle;
  // The base has virtual functions, so typeid through the reference gives the derived plugin
  // class, not BakkesModPlugin.
  const std::type_index plugin_class = typeid(plugin);
  plugin.cvarManager = std::make_shared<CVarManagerWrapper>(sim::console_wrapper(console, plugin_class));
  plugin.gameWrapper = std::make_shared<GameWrapper>(sim::game_address(game),
                                                     static_cast<long>(info->pluginType), plugin_class);
  plugin.onLoad();
  return PluginLoad{LoadedPlugin{opened.handle, info, handle}, ""};
}

void unload_plugin(const LoadedPlugin& plugin, sim::Game& game, sim::Console& console) {
  (*plugin.handle)->onUnload();
  // Tasks the plugin queued before it stopped are its code: run them while the library is open.
  while (sim::queued_task_count(game) > 0) sim::run_tick(game);
  // After the queue is empty, so a command registered by a late task goes too; the callbacks are
  // plugin code and must be destroyed before the close.
  sim::forget_console_commands(console);
  plugin.info->delFunc();
  close_library(plugin.library);
}

}  // namespace host
