// A plugin library for the host tests whose console commands throw: the host must report each throw
// on one line and keep running. Its entry points come from BAKKESMOD_PLUGIN, as most plugins' do.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bakkesmod/plugin/bakkesmodplugin.h"

class ThrowingPlugin : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override {
    using Command = std::function<void(std::vector<std::string>)>;
    cvarManager->registerNotifier("throw_error", Command([](std::vector<std::string>) {
                                    throw std::runtime_error("first line\nsecond line");
                                  }),
                                  "", 0);
    cvarManager->registerNotifier("throw_int", Command([](std::vector<std::string>) { throw 7; }), "", 0);
    cvarManager->log("Throwing plugin: loaded");
  }
};

BAKKESMOD_PLUGIN(ThrowingPlugin, "Throwing plugin", "1", PLUGINTYPE_FREEPLAY)
