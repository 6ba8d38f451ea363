// A plugin library for the host tests whose console commands throw: the host must report each throw
// on one line and keep running. Its entry points come from BAKKESMOD_PLUGIN, as most plugins' do.
// Built a second time with AS_BUILT_FOR_API_94, as if against an older SDK: the host must refuse it.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bakkesmod/plugin/bakkesmodplugin.h"

#if defined(AS_BUILT_FOR_API_94)
#undef BAKKESMOD_PLUGIN_API_VERSION
#define BAKKESMOD_PLUGIN_API_VERSION 94
#endif

class ThrowingPlugin final : public BakkesMod::Plugin::BakkesModPlugin {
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
