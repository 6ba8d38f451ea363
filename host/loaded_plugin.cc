#include "loaded_plugin.h"

#include <memory>
#include <system_error>

#include "platform.h"
#include "pluginsdk/sim/game_control.h"

namespace host {

namespace {

PluginLoad load_failure(void* library, std::string error) {
  if (library != nullptr) close_library(library);
  return PluginLoad{std::nullopt, std::move(error)};
}

}  // namespace

PluginLoad load_plugin(const std::filesystem::path& file, sim::Game& game, sim::Console& console) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) {
    return load_failure(nullptr,
                        "no plugin library at " + file.string() + " (build it, or pass --plugin FILE)");
  }
  // An absolute path, so the loader never searches its library path for a bare file name.
  const LibraryOpen opened = open_library(std::filesystem::absolute(file, error));
  if (opened.handle == nullptr) {
    return load_failure(nullptr, "can't load the plugin " + file.string() + ": " + opened.error);
  }
  const auto* description =
      static_cast<const BakkesMod::Plugin::PluginDescription*>(find_symbol(opened.handle, "exports"));
  if (description == nullptr || description->factory == nullptr || description->release == nullptr) {
    return load_failure(
        opened.handle,
        file.string() + " is not a plugin: it has no exports record with getPlugin and deleteMe");
  }
  if (description->api_build_version != BakkesMod::Plugin::kApiBuildVersion) {
    return load_failure(opened.handle, file.string() + " was built for SDK " +
                                           std::to_string(description->api_build_version) +
                                           ", this host has " +
                                           std::to_string(BakkesMod::Plugin::kApiBuildVersion));
  }

  BakkesMod::Plugin::PluginHandle* handle = description->factory();
  if (handle == nullptr || !*handle) {
    description->release();
    return load_failure(opened.handle, file.string() + ": getPlugin gave no plugin");
  }
  BakkesMod::Plugin::BakkesModPlugin& plugin = **handle;
  plugin.cvarManager = std::make_shared<CVarManagerWrapper>(sim::console_wrapper(console));
  plugin.gameWrapper = std::make_shared<GameWrapper>(sim::game_wrapper(game));
  plugin.onLoad();
  return PluginLoad{LoadedPlugin{opened.handle, description, handle}, ""};
}

void unload_plugin(const LoadedPlugin& plugin, sim::Game& game, sim::Console& console) {
  (*plugin.handle)->onUnload();
  // Tasks the plugin queued before it stopped are its code: run them while the library is open.
  while (sim::queued_task_count(game) > 0) sim::run_tick(game);
  sim::forget_console_commands(console);
  plugin.description->release();
  close_library(plugin.library);
}

}  // namespace host
