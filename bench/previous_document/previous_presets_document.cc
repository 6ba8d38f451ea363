#include "previous_document/previous_presets_document.h"

#include <string>

#include "bakkesmod/wrappers/arraywrapper.h"
#include "bakkesmod/wrappers/items/ItemsWrapper.h"
#include "bakkesmod/wrappers/items/LoadoutSaveWrapper.h"
#include "bakkesmod/wrappers/items/LoadoutSetWrapper.h"
#include "bakkesmod/wrappers/items/LoadoutWrapper.h"
#include "presets/json_text.h"
#include "presets/presets_document.h"
#include "previous_document/loadout_json.h"
#include "previous_document/owned_product_index.h"

namespace presets {

namespace {

// Room for a few small presets before the first one tells how large they are.
constexpr std::size_t kInitialReserve = 4096;

// The presets that will be written: the array's entries that have a game object. A garage may hold
// millions of null entries, so the array's length says nothing about the document's size.
std::size_t count_written_presets(ArrayWrapper<LoadoutSetWrapper>& presets) {
  std::size_t count = 0;
  for (int i = 0; i < presets.Count(); ++i) {
    if (!presets.Get(i).IsNull()) ++count;
  }
  return count;
}

void append_preset(std::string& out, const OwnedProductIndex& index, const LoadoutSetWrapper& preset,
                   bool equipped) {
  LoadoutSetData teams = preset.GetLoadoutData();
  out += "{\"name\":\"";
  append_json_escaped(out, preset.GetName());
  out += equipped ? "\",\"equipped\":true,\"teams\":[" : "\",\"equipped\":false,\"teams\":[";
  append_loadout_json(out, index, teams.blue);
  out += ',';
  append_loadout_json(out, index, teams.orange);
  out += "]}";
}

}  // namespace

http::Response previous_presets_document(GameWrapper* game) {
  ItemsWrapper items = game->GetItemsWrapper();
  const LoadoutSaveWrapper save = game->GetUserLoadoutSave();
  if (items.IsNull() || save.IsNull()) return presets_not_loaded;

  // Built once: every equipped item of every preset is one lookup in it.
  const OwnedProductIndex index = index_owned_products(items);
  const LoadoutSetWrapper equipped = save.GetEquippedLoadout();
  ArrayWrapper<LoadoutSetWrapper> presets = save.GetPresets();

  http::Response response{200, {}};
  std::string& text = response.body;
  text.reserve(kInitialReserve);
  text += "{\"presets\":[";
  bool sized = false;
  for (int i = 0; i < presets.Count(); ++i) {
    const LoadoutSetWrapper preset = presets.Get(i);
    if (preset.IsNull()) continue;
    if (text.back() != '[') text += ',';
    const std::size_t start = text.size();
    // Two presets are the same when they carry the same game object; a null equipped set matches none.
    append_preset(text, index, preset, preset.memory_address == equipped.memory_address);
    if (!sized) {
      // Presets tend to be alike in size: grow once to fit every preset that will be written, with a
      // quarter to spare, rather than doubling (and copying) the text a dozen times on a large garage.
      sized = true;
      const std::size_t written_presets = count_written_presets(presets);
      text.reserve(text.size() + (text.size() - start + 1) * written_presets * 5 / 4);
    }
  }
  text += "]}";
  return response;
}

}  // namespace presets
