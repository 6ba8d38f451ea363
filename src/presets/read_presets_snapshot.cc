// The game-thread half of the presets document: copies the presets, their loadouts and the owned
// copies' attributes into a PresetsSnapshot, and nothing else. Text is written later, off the game
// thread, so this half does no escaping, no hex and builds no index of the copies. The numbering of
// type names and the filter of named ids are in type_name_numbers.h and named_id_filter.h.
#include "presets/read_presets_snapshot.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bakkesmod/wrappers/arraywrapper.h"
#include "bakkesmod/wrappers/items/ItemsWrapper.h"
#include "bakkesmod/wrappers/items/LoadoutSaveWrapper.h"
#include "bakkesmod/wrappers/items/LoadoutSetWrapper.h"
#include "bakkesmod/wrappers/items/LoadoutWrapper.h"
#include "presets/item_attributes.h"
#include "presets/named_id_filter.h"
#include "presets/paint_block.h"
#include "presets/type_name_numbers.h"

namespace presets {

namespace {

// Copies are filtered by the ids that items name (NamedIdFilter) while there are fewer than this many
// items per copy.
constexpr std::size_t kNamedFilterItemsPerCopy = 4;

// The most presets room is made for before they are read; a larger garage grows as it is read.
constexpr std::size_t kMostReserved = 1 << 16;

// Slots whose product, when there is one, is the loadout's finish.
constexpr int kPrimaryFinishSlot = 7;
constexpr int kAccentFinishSlot = 12;

void read_team(LoadoutWrapper& loadout, PresetsSnapshot& out) {
  SnapshotTeam team;
  team.first_item = static_cast<std::uint32_t>(out.items.size());
  ArrayWrapper<int> products = loadout.GetLoadout();
  const std::vector<ProductInstanceID> instances = loadout.GetOnlineLoadoutV2();
  // A finish slot's product, when above 0, is the finish; the walk sees it, so it is not asked again.
  std::int32_t primary_finish = 0;
  std::int32_t accent_finish = 0;
  for (int slot = 0; slot < products.Count(); ++slot) {
    const int product = products.Get(slot);
    if (product <= 0) continue;
    if (slot == kPrimaryFinishSlot) primary_finish = product;
    if (slot == kAccentFinishSlot) accent_finish = product;
    const auto position = static_cast<std::size_t>(slot);
    out.items.push_back(
        SnapshotItem{position < instances.size() ? instances[position] : ProductInstanceID{}, slot, product});
  }
  team.item_count = static_cast<std::uint32_t>(out.items.size() - team.first_item);
  team.primary = loadout.GetPrimaryPaintColorId();
  team.accent = loadout.GetAccentPaintColorId();
  // The loadout's own finish ids are read only for a finish slot without a product.
  team.primary_finish = primary_finish > 0 ? primary_finish : loadout.GetPrimaryFinishId();
  team.accent_finish = accent_finish > 0 ? accent_finish : loadout.GetAccentFinishId();
  team.paint_block = read_paint_block(loadout.memory_address);
  out.teams.push_back(team);
}

void read_presets(const LoadoutSaveWrapper& save, PresetsSnapshot& out) {
  const LoadoutSetWrapper equipped = save.GetEquippedLoadout();
  ArrayWrapper<LoadoutSetWrapper> presets = save.GetPresets();
  // Room for every entry up front (null entries aside, which may be many): each fresh block of a
  // growing vector costs page faults on the game thread, and reserved pages that are never written
  // cost nothing.
  const std::size_t expected =
      std::min(static_cast<std::size_t>(std::max(presets.Count(), 0)), kMostReserved);
  out.presets.reserve(expected);
  out.teams.reserve(2 * expected);
  for (int i = 0; i < presets.Count(); ++i) {
    const LoadoutSetWrapper preset = presets.Get(i);
    if (preset.IsNull()) continue;
    SnapshotPreset entry;
    LoadoutSetData data = preset.GetLoadoutData();
    LoadoutWrapper* const teams[2] = {&data.blue, &data.orange};
    for (std::size_t t = 0; t < 2; ++t) {
      if (teams[t]->IsNull()) continue;
      entry.teams[t] = static_cast<std::int32_t>(out.teams.size());
      read_team(*teams[t], out);
    }
    const std::string name = preset.GetName();
    entry.name_offset = static_cast<std::uint32_t>(out.names.size());
    entry.name_size = static_cast<std::uint32_t>(name.size());
    out.names += name;
    // Two presets are the same when they carry the same game object; a null equipped set matches none.
    entry.equipped = preset.memory_address == equipped.memory_address;
    out.presets.push_back(entry);
    if (out.presets.size() == 1) {
      // Presets tend to be alike: room for as many items and name bytes per preset as the first one
      // has, with a quarter to spare.
      out.items.reserve((out.items.size() + 1) * expected * 5 / 4);
      out.names.reserve((out.names.size() + 1) * expected * 5 / 4);
    }
  }
}

// Reads the owned copies after the presets. Decoding attributes is most of the game thread's work, so
// unless the presets hold many more items than there are copies, a copy whose id no item names is
// skipped before its attributes are read (it never reaches the document), by a NamedIdFilter of the
// items' ids. Measured at 5,000 copies with game_thread/snapshot (bench/README.md), in the same runs:
// 0.16 ms instead of 0.9 ms at 10 presets, 0.41 instead of 0.92-0.95 at 50, 0.90-0.92 instead of
// 1.00-1.01 at 250 (86 % of the copies are named there); at 1,000 presets (40,000 items) every copy is
// named and the filter is not built.
void read_owned(ItemsWrapper& items, PresetsSnapshot& out) {
  TypeNameNumbers numbers(out.type_names);
  ArrayWrapper<OnlineProductWrapper> owned = items.GetOwnedProducts();
  const auto owned_count = static_cast<std::size_t>(std::max(owned.Count(), 0));
  const bool only_named = out.items.size() < kNamedFilterItemsPerCopy * owned_count;
  const std::optional<NamedIdFilter> named =
      only_named ? std::optional<NamedIdFilter>(out.items) : std::nullopt;
  // A filtered snapshot holds at most one copy per item, but for a few that pass the filter by chance.
  out.owned.reserve(only_named ? std::min(owned_count, out.items.size() + out.items.size() / 8)
                               : owned_count);
  for (int i = 0; i < owned.Count(); ++i) {
    OnlineProductWrapper copy = owned.Get(i);
    if (copy.IsNull()) continue;
    SnapshotCopy entry;
    entry.id = copy.GetInstanceIDV2();
    if (named && !named->may_be_named(entry.id)) continue;
    entry.first_type = static_cast<std::uint32_t>(out.type_numbers.size());
    // The type at the same position of the copy read before is the likeliest match.
    const SnapshotCopy previous = out.owned.empty() ? SnapshotCopy{} : out.owned.back();
    std::uint32_t position = 0;
    decode_attributes(copy.GetAttributes(), entry, [&](const std::string& type) {
      const std::uint32_t hint =
          position < previous.type_count ? out.type_numbers[previous.first_type + position] : UINT32_MAX;
      ++position;
      const std::uint32_t number = numbers.number_of(type, hint);
      out.type_numbers.push_back(number);
      return numbers.role(number);
    });
    entry.type_count = static_cast<std::uint32_t>(out.type_numbers.size() - entry.first_type);
    out.owned.push_back(entry);
    // Copies tend to have alike attribute counts, as presets have alike items.
    if (out.owned.size() == 1)
      out.type_numbers.reserve((entry.type_count + 1) * out.owned.capacity() * 5 / 4);
  }
}

}  // namespace

std::optional<PresetsSnapshot> read_presets_snapshot(GameWrapper* game) {
  ItemsWrapper items = game->GetItemsWrapper();
  const LoadoutSaveWrapper save = game->GetUserLoadoutSave();
  if (items.IsNull() || save.IsNull()) return std::nullopt;
  std::optional<PresetsSnapshot> snapshot(std::in_place);
  read_presets(save, *snapshot);
  read_owned(items, *snapshot);
  return snapshot;
}

}  // namespace presets
