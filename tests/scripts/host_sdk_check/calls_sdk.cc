// A plugin source in small: it includes the SDK's headers by the paths the plugin uses and calls a few
// of the SDK functions the plugin calls. check_host_sdk_test.sh checks it against an SDK folder.
#include <cstdint>
#include <string>

#include "bakkesmod/plugin/bakkesmodplugin.h"
#include "bakkesmod/wrappers/GameWrapper.h"
#include "bakkesmod/wrappers/arraywrapper.h"
#include "bakkesmod/wrappers/cvarmanagerwrapper.h"
#include "bakkesmod/wrappers/items/ItemsWrapper.h"
#include "bakkesmod/wrappers/items/LoadoutSaveWrapper.h"
#include "bakkesmod/wrappers/items/LoadoutSetWrapper.h"
#include "bakkesmod/wrappers/items/LoadoutWrapper.h"
#include "bakkesmod/wrappers/items/OnlineProductWrapper.h"

std::uint64_t calls_sdk(GameWrapper& game, CVarManagerWrapper& console, LoadoutWrapper loadout,
                        const LoadoutSetWrapper& set, ArrayWrapper<OnlineProductWrapper> owned) {
  std::uint64_t sum = static_cast<std::uint64_t>(loadout.GetLoadout().Count());
  sum += set.GetLoadoutData().blue.GetPrimaryPaintColorId();
  if (owned.Count() > 0) {
    sum += owned.Get(0).GetInstanceIDV2().lower_bits;
  }
  console.log("calls_sdk");
  game.Execute([](GameWrapper*) {});
  sum += game.GetDataFolder().string().size();
  return sum;
}
