// The game-thread half of the presets document: copies the presets, their loadouts and the owned
// copies' attributes into a PresetsSnapshot, and nothing else. Text is written later, off the game
// thread, so this half does no escaping, no hex and no lookups by instance id.
#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "pluginsdk/array_wrapper.h"
#include "pluginsdk/items_wrapper.h"
#include "pluginsdk/loadout_wrappers.h"
#include "presets/item_attributes.h"
#include "presets/paint_block.h"
#include "presets/presets_snapshot.h"

namespace presets {

namespace {

// Slots whose product, when there is one, is the loadout's finish.
constexpr int kPrimaryFinishSlot = 7;
constexpr int kAccentFinishSlot = 12;

// The product in `slot` when the array reaches that far and it is above 0, else `fallback`.
std::int32_t finish_from_slot(const ArrayWrapper<int>& products, int slot, std::int32_t fallback) {
  if (products.Count() <= slot) return fallback;
  const int product = products.Get(slot);
  return product > 0 ? product : fallback;
}

// The distinct attribute type names of one snapshot, numbered in order of first sight, with the role
// of each. A garage has a handful of them, so a short linear scan (lengths differ more often than not)
// finds most names faster than hashing them; names past the first few go to a hash map.
class TypeNameNumbers {
 public:
  explicit TypeNameNumbers(std::vector<std::string>& names) : names_(names) {}

  // The number of `type`, added on first sight.
  std::uint32_t number_of(const std::string& type) {
    const std::size_t scanned = std::min(names_.size(), kScanned);
    for (std::size_t n = 0; n < scanned; ++n) {
      if (names_[n] == type) return static_cast<std::uint32_t>(n);
    }
    if (names_.size() > kScanned) {
      const auto found = later_.find(type);
      if (found != later_.end()) return found->second;
    }
    const auto number = static_cast<std::uint32_t>(names_.size());
    if (names_.size() >= kScanned) later_.emplace(type, number);
    names_.push_back(type);
    roles_.push_back(attribute_role(type));
    return number;
  }
  AttributeRole role(std::uint32_t number) const { return roles_[number]; }

 private:
  static constexpr std::size_t kScanned = 16;
  std::vector<std::string>& names_;
  std::vector<AttributeRole> roles_;
  std::unordered_map<std::string, std::uint32_t> later_;
};

void read_team(const LoadoutWrapper& loadout, PresetsSnapshot& out) {
  SnapshotTeam team;
  team.first_item = static_cast<std::uint32_t>(out.items.size());
  const ArrayWrapper<int> products = loadout.GetLoadout();
  const std::vector<ProductInstanceID> instances = loadout.GetOnlineLoadoutV2();
  for (int slot = 0; slot < products.Count(); ++slot) {
    const int product = products.Get(slot);
    if (product <= 0) continue;
    const auto position = static_cast<std::size_t>(slot);
    out.items.push_back(
        SnapshotItem{position < instances.size() ? instances[position] : ProductInstanceID{}, slot, product});
  }
  team.item_count = static_cast<std::uint32_t>(out.items.size() - team.first_item);
  team.primary = loadout.GetPrimaryPaintColorId();
  team.accent = loadout.GetAccentPaintColorId();
  team.primary_finish = finish_from_slot(products, kPrimaryFinishSlot, loadout.GetPrimaryFinishId());
  team.accent_finish = finish_from_slot(products, kAccentFinishSlot, loadout.GetAccentFinishId());
  team.paint_block = read_paint_block(loadout.memory_address);
  out.teams.push_back(team);
}

void read_presets(const LoadoutSaveWrapper& save, PresetsSnapshot& out) {
  const LoadoutSetWrapper equipped = save.GetEquippedLoadout();
  const ArrayWrapper<LoadoutSetWrapper> presets = save.GetPresets();
  for (int i = 0; i < presets.Count(); ++i) {
    const LoadoutSetWrapper preset = presets.Get(i);
    if (preset.IsNull()) continue;
    SnapshotPreset entry;
    const LoadoutSetData data = preset.GetLoadoutData();
    const LoadoutWrapper* const teams[2] = {&data.team0, &data.team1};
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
  }
}

void read_owned(const ItemsWrapper& items, PresetsSnapshot& out) {
  TypeNameNumbers numbers(out.type_names);
  const ArrayWrapper<OnlineProductWrapper> owned = items.GetOwnedProducts();
  out.owned.reserve(static_cast<std::size_t>(std::max(owned.Count(), 0)));
  for (int i = 0; i < owned.Count(); ++i) {
    const OnlineProductWrapper copy = owned.Get(i);
    if (copy.IsNull()) continue;
    SnapshotCopy entry;
    entry.id = copy.GetInstanceIDV2();
    entry.first_type = static_cast<std::uint32_t>(out.type_numbers.size());
    decode_attributes(copy.GetAttributes(), entry, [&](const std::string& type) {
      const std::uint32_t number = numbers.number_of(type);
      out.type_numbers.push_back(number);
      return numbers.role(number);
    });
    entry.type_count = static_cast<std::uint32_t>(out.type_numbers.size() - entry.first_type);
    out.owned.push_back(entry);
  }
}

}  // namespace

std::optional<PresetsSnapshot> read_presets_snapshot(GameWrapper* game) {
  const ItemsWrapper items = game->GetItemsWrapper();
  const LoadoutSaveWrapper save = game->GetUserLoadoutSave();
  if (items.IsNull() || save.IsNull()) return std::nullopt;
  std::optional<PresetsSnapshot> snapshot(std::in_place);
  read_owned(items, *snapshot);
  read_presets(save, *snapshot);
  return snapshot;
}

}  // namespace presets
