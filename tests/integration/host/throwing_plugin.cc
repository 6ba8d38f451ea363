// A plugin library for the host tests whose console commands throw: the host must report each throw
// on one line and keep running.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "pluginsdk/plugin.h"

namespace {

class ThrowingPlugin : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override {
    cvarManager->registerNotifier(
        "throw_error", [](std::vector<std::string>) { throw std::runtime_error("first line\nsecond line"); },
        "", 0);
    cvarManager->registerNotifier(
        "throw_int", [](std::vector<std::string>) { throw 7; }, "", 0);
    cvarManager->log("Throwing plugin: loaded");
  }
};

BakkesMod::Plugin::PluginHandle handle;

}  // namespace

PLUGIN_EXPORT BakkesMod::Plugin::PluginHandle* getPlugin() {
  if (!handle) handle = std::shared_ptr<ThrowingPlugin>(new ThrowingPlugin);
  return &handle;
}

PLUGIN_EXPORT void deleteMe() { handle.reset(); }

PLUGIN_EXPORT BakkesMod::Plugin::PluginDescription exports;
BakkesMod::Plugin::PluginDescription exports = {
    BakkesMod::Plugin::kApiBuildVersion,
    __FILE__,
    "ThrowingPlugin",
    "Throwing plugin",
    "1",
    1,
    getPlugin,
    deleteMe,
};
