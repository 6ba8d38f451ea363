// A plugin source in small: it includes each SDK header the plugin includes, by the same path, and calls
// a few of the SDK functions the plugin calls. check_host_sdk_test.sh checks it against an SDK folder.
#include <cstdint>
#include <string>

#include "bakkesmod/plugin/bakkesmodplugin.h"
#include "bakkesmod/plugin/bakkesmodsdk.h"
#include "bakkesmod/wrappers/Engine/ObjectWrapper.h"
#include "bakkesmod/wrappers/GameWrapper.h"
#include "bakkesmod/wrappers/arraywrapper.h"
#include "bakkesmod/wrappers/cvarmanagerwrapper.h"
#include "bakkesmod/wrappers/items/ItemsWrapper.h"
#include "bakkesmod/wrappers/items/LoadoutSaveWrapper.h"
#include "bakkesmod/wrappers/items/LoadoutSetWrapper.h"
#include "bakkesmod/wrappers/items/LoadoutWrapper.h"
#include "bakkesmod/wrappers/items/OnlineProductWrapper.h"
#include "bakkesmod/wrappers/items/ProductSlotWrapper.h"
#include "bakkesmod/wrappers/items/ProductTemplateWrapper.h"
#include "bakkesmod/wrappers/items/ProductWrapper.h"
#include "bakkesmod/wrappers/items/attributes/ProductAttributeWrapper.h"
#include "bakkesmod/wrappers/items/attributes/ProductAttribute_PaintedWrapper.h"
#include "bakkesmod/wrappers/items/attributes/ProductAttribute_SpecialEditionWrapper.h"
#include "bakkesmod/wrappers/items/attributes/ProductAttribute_TeamEditionWrapper.h"
#include "bakkesmod/wrappers/wrapperstructs.h"

std::uint64_t calls_sdk(GameWrapper& game, CVarManagerWrapper& console, LoadoutWrapper loadout,
                        const LoadoutSetWrapper& set, ArrayWrapper<OnlineProductWrapper> owned) {
  std::uint64_t sum = static_cast<std::uint64_t>(loadout.GetLoadout().Count());
  sum += set.GetLoadoutData().blue.GetPrimaryPaintColorId();
  if (owned.Count() > 0) {
    OnlineProductWrapper product = owned.Get(0);
    sum += product.GetInstanceIDV2().lower_bits;
    ArrayWrapper<ProductAttributeWrapper> attributes = product.GetAttributes();
    if (attributes.Count() > 0 && attributes.Get(0).GetAttributeType() == "ProductAttribute_Painted_TA") {
      sum += static_cast<std::uint64_t>(
          ProductAttribute_PaintedWrapper(attributes.Get(0).memory_address).GetPaintID());
    }
  }
  console.log("calls_sdk");
  game.Execute([](GameWrapper*) {});
  sum += game.GetDataFolder().string().size();
  return sum;
}
