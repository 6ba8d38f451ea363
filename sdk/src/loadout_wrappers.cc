// Loadouts, presets and the preset list, with the game's rules for equipping products.
#include "bakkesmod/wrappers/items/LoadoutSaveWrapper.h"
#include "bakkesmod/wrappers/items/LoadoutSetWrapper.h"
#include "bakkesmod/wrappers/items/LoadoutWrapper.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <optional>

#include "game.h"
#include "wrapper_members.h"

using sim::address_of;
using sim::object_at;

namespace {

const sim::LoadoutObject* loadout(std::uintptr_t address) { return object_at<sim::LoadoutObject>(address); }

// The slot the catalogue gives `product`, if it knows one.
std::optional<int> catalogue_slot(const sim::Game& game, int product) {
  const auto found = game.inventory.catalogue.find(product);
  if (found == game.inventory.catalogue.end()) return std::nullopt;
  return found->second;
}

// Linear search that skips null entries; when two copies share an instance id, the first in the
// list is the one found.
const sim::OwnedObject* owned_copy(const sim::Game& game, const ProductInstanceID& instance) {
  for (const sim::OwnedObject* copy : game.inventory.owned) {
    if (copy != nullptr && copy->instance == instance) return copy;
  }
  return nullptr;
}

// Looks through the whole list because a slot's position there need not equal its index, and
// entries or their defaults may be null.
bool is_slot_default(const sim::Game& game, int slot, int product) {
  for (const sim::SlotObject* entry : game.inventory.slots) {
    if (entry != nullptr && entry->index == slot && entry->default_product != nullptr &&
        entry->default_product->id == product) {
      return true;
    }
  }
  return false;
}

bool is_unlocked(const sim::Game& game, int product) {
  return std::any_of(game.inventory.unlocked.begin(), game.inventory.unlocked.end(),
                     [product](const sim::ProductObject* p) { return p != nullptr && p->id == product; });
}

// Null stands both for a team number other than 0 or 1 and for a team the preset does not have, so
// callers need one test for either.
sim::LoadoutObject* team_loadout(sim::PresetObject& preset, int team) {
  if (team != 0 && team != 1) return nullptr;
  return preset.teams[team];
}

// Places `product` (with the copy's instance id) into `slot`, if the slot exists in the loadout and
// the catalogue puts the product there or does not know it. Otherwise the loadout stays as it was.
void place(const sim::Game& game, sim::LoadoutObject& target, int slot, int product,
           const ProductInstanceID& instance) {
  // The negative test must come before the cast, which would turn -1 into a huge index. Slots are
  // never added here: products keeps its length.
  if (slot < 0 || static_cast<std::size_t>(slot) >= target.products.size()) return;
  const std::optional<int> known_slot = catalogue_slot(game, product);
  // A product catalogued in slot 3 is turned away from slot 2, while one the catalogue lacks may
  // go into any slot the loadout has.
  if (known_slot && *known_slot != slot) return;
  const auto index = static_cast<std::size_t>(slot);
  target.products[index] = product;
  // The instances array may be shorter than products and grows only for a real id. With 2 entries
  // and slot 5 it becomes 6 long, with empty ids in between. An empty id needs no growth, but it
  // still overwrites an existing entry, or the previous product's id would stay beside the new
  // product.
  if (instance != ProductInstanceID{} && target.instances.size() <= index) target.instances.resize(index + 1);
  if (index < target.instances.size()) target.instances[index] = instance;
}

}  // namespace

SIM_OBJECT_WRAPPER_MEMBERS(LoadoutWrapper, ObjectWrapper)
SIM_OBJECT_WRAPPER_MEMBERS(LoadoutSetWrapper, ObjectWrapper)
SIM_OBJECT_WRAPPER_MEMBERS(LoadoutSaveWrapper, ObjectWrapper)

bool LoadoutWrapper::IsNull() const { return memory_address == 0; }
bool LoadoutSetWrapper::IsNull() const { return memory_address == 0; }
bool LoadoutSaveWrapper::IsNull() const { return memory_address == 0; }

ArrayWrapper<int> LoadoutWrapper::GetLoadout() {
  if (IsNull()) return ArrayWrapper<int>(0);
  // Hands out the address of the loadout's own array, so products equipped later show through the
  // same wrapper.
  return ArrayWrapper<int>(address_of(&loadout(memory_address)->products));
}

// Returns a copy, unlike GetLoadout, so later changes do not reach it. It can be shorter than the
// product list; a slot past its end has no instance id.
std::vector<ProductInstanceID> LoadoutWrapper::GetOnlineLoadoutV2() const {
  if (IsNull()) return {};
  return loadout(memory_address)->instances;
}

unsigned char LoadoutWrapper::GetPrimaryPaintColorId() {
  return IsNull() ? 0 : loadout(memory_address)->paint()[1];
}

unsigned char LoadoutWrapper::GetAccentPaintColorId() {
  return IsNull() ? 0 : loadout(memory_address)->paint()[2];
}

int LoadoutWrapper::GetPrimaryFinishId() {
  // The finish is a 32-bit number in bytes 8 to 11, low byte first: 0e 01 00 00 reads as 270. The
  // accent finish follows in bytes 12 to 15.
  return IsNull() ? 0 : sim::read_le32(loadout(memory_address)->paint() + 8);
}

int LoadoutWrapper::GetAccentFinishId() {
  return IsNull() ? 0 : sim::read_le32(loadout(memory_address)->paint() + 12);
}

std::string LoadoutSetWrapper::GetName() const {
  return IsNull() ? std::string() : object_at<sim::PresetObject>(memory_address)->name;
}

void LoadoutSetWrapper::Rename(const std::string& new_name) {
  if (IsNull()) return;
  // Any text is taken, even a name already in use, because presets are told apart by address and
  // not by name.
  object_at<sim::PresetObject>(memory_address)->name = new_name;
}

LoadoutSetData LoadoutSetWrapper::GetLoadoutData() const {
  if (IsNull()) return LoadoutSetData{LoadoutWrapper(0), LoadoutWrapper(0)};
  const sim::PresetObject& preset = *object_at<sim::PresetObject>(memory_address);
  return LoadoutSetData{LoadoutWrapper(address_of(preset.teams[0])),
                        LoadoutWrapper(address_of(preset.teams[1]))};
}

// Tries the id as an owned copy first, then as a bare product id. A request that breaks a rule
// returns without a message and leaves the loadout unchanged, so a caller has to read the loadout
// back to learn the outcome.
void LoadoutSetWrapper::EquipProduct(const ProductInstanceID& instance, int slot, int team) {
  if (IsNull()) return;
  sim::PresetObject& preset = *object_at<sim::PresetObject>(memory_address);
  sim::LoadoutObject* target = team_loadout(preset, team);
  if (target == nullptr) return;
  const sim::Game& game = *preset.game;
  if (const sim::OwnedObject* copy = owned_copy(game, instance)) {
    place(game, *target, slot, copy->product, copy->instance);
    return;
  }
  // Not a copy: a bare product id in the second word, allowed when it is nothing (0), the slot's
  // default or an unlocked product.
  if (instance.upper_bits != 0 || instance.lower_bits > static_cast<std::uint64_t>(INT_MAX)) return;
  // The test above keeps the value within int, so the cast is exact: words 0 and 23 mean product
  // 23.
  const int product = static_cast<int>(instance.lower_bits);
  if (product != 0 && !is_slot_default(game, slot, product) && !is_unlocked(game, product)) return;
  // The empty instance id marks the product as held without a copy and clears the id of whatever
  // was in the slot.
  place(game, *target, slot, product, ProductInstanceID{});
}

// Takes the slot from the catalogue instead of the caller, so a product the catalogue does not
// know is not equipped at all, though the other overload could place it. The wrapper must point at
// a live OwnedObject, since product and instance are read straight from it.
void LoadoutSetWrapper::EquipProduct(const OnlineProductWrapper& online_product, int team) {
  if (IsNull() || online_product.IsNull()) return;
  sim::PresetObject& preset = *object_at<sim::PresetObject>(memory_address);
  sim::LoadoutObject* target = team_loadout(preset, team);
  if (target == nullptr) return;
  const sim::OwnedObject& owned = *object_at<sim::OwnedObject>(online_product.memory_address);
  const std::optional<int> slot = catalogue_slot(*preset.game, owned.product);
  if (!slot) return;
  place(*preset.game, *target, *slot, owned.product, owned.instance);
}

namespace {

sim::PresetSave* preset_save(std::uintptr_t address) { return object_at<sim::PresetSave>(address); }

// Position of `preset` in the list, or -1. A null wrapper is never in the list.
int position(const sim::PresetSave& save, std::uintptr_t preset) {
  // The list may hold null entries, which a zero address must not be matched against.
  if (preset == 0) return -1;
  for (std::size_t i = 0; i < save.presets.size(); ++i) {
    if (address_of(save.presets[i]) == preset) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

ArrayWrapper<LoadoutSetWrapper> LoadoutSaveWrapper::GetPresets() const {
  if (IsNull()) return ArrayWrapper<LoadoutSetWrapper>(0);
  return ArrayWrapper<LoadoutSetWrapper>(address_of(&preset_save(memory_address)->presets));
}

LoadoutSetWrapper LoadoutSaveWrapper::GetEquippedLoadout() const {
  if (IsNull()) return LoadoutSetWrapper(0);
  return LoadoutSetWrapper(address_of(preset_save(memory_address)->equipped));
}

LoadoutSetWrapper LoadoutSaveWrapper::AddPreset() {
  if (IsNull()) return LoadoutSetWrapper(0);
  sim::PresetSave& save = *preset_save(memory_address);
  // A negative limit counts as 0; cast directly, it would become a huge number and lift the limit.
  // With a limit of 50, the call that finds 50 presets returns a null wrapper.
  if (save.presets.size() >= static_cast<std::size_t>(std::max(save.preset_limit, 0))) {
    return LoadoutSetWrapper(0);
  }
  sim::Game& game = *save.game;
  // Slot defaults: one entry per slot up to the highest slot index, 0 where a slot has no default.
  std::vector<int> defaults;
  // Slots may come in any order, so the array grows as higher indexes appear. Index 3 without a
  // default and then index 0 with default 23 give 23, 0, 0, 0.
  for (const sim::SlotObject* slot : game.inventory.slots) {
    if (slot == nullptr || slot->index < 0) continue;
    const auto index = static_cast<std::size_t>(slot->index);
    if (defaults.size() <= index) defaults.resize(index + 1, 0);
    defaults[index] = slot->default_product != nullptr ? slot->default_product->id : 0;
  }
  // The game owns the preset, while the list and the returned wrapper hold only its address, so
  // preset_objects must not move its elements when it grows.
  sim::PresetObject& preset = game.preset_objects.emplace_back();
  preset.name = "New preset";
  preset.game = &game;
  for (int team : {0, 1}) {
    // The skipped team's pointer is not set, which is why code that uses a preset's teams has to
    // expect null. A value other than 0 or 1 gives the preset both teams.
    if (team == game.new_preset_missing_team) continue;
    preset.teams[team] = sim::new_loadout(game, team);
    preset.teams[team]->products = defaults;
  }
  // Goes to the end, so the indexes of existing presets hold; the equipped preset does not change.
  save.presets.push_back(&preset);
  return LoadoutSetWrapper(address_of(&preset));
}

LoadoutSetWrapper LoadoutSaveWrapper::GetPreset(int index) const {
  if (IsNull() || index < 0) return LoadoutSetWrapper(0);
  const sim::PresetSave& save = *preset_save(memory_address);
  if (static_cast<std::size_t>(index) >= save.presets.size()) return LoadoutSetWrapper(0);
  return LoadoutSetWrapper(address_of(save.presets[static_cast<std::size_t>(index)]));
}

int LoadoutSaveWrapper::GetIndex(const LoadoutSetWrapper& preset) const {
  if (IsNull()) return -1;
  return position(*preset_save(memory_address), preset.memory_address);
}

// Both positions are looked up before anything moves, so a preset outside the list leaves the
// order alone. Only pointers trade places: swapping the first and last of A, B, C gives C, B, A,
// existing wrappers still reach the same presets, and the equipped one stays equipped at its new
// index.
void LoadoutSaveWrapper::SwapPreset(const LoadoutSetWrapper& a, const LoadoutSetWrapper& b) {
  if (IsNull()) return;
  sim::PresetSave& save = *preset_save(memory_address);
  const int first = position(save, a.memory_address);
  const int second = position(save, b.memory_address);
  if (first < 0 || second < 0) return;
  std::swap(save.presets[static_cast<std::size_t>(first)], save.presets[static_cast<std::size_t>(second)]);
}

void LoadoutSaveWrapper::EquipPreset(const LoadoutSetWrapper& preset) const {
  if (IsNull()) return;
  sim::PresetSave& save = *preset_save(memory_address);
  if (position(save, preset.memory_address) < 0) return;  // only a preset of the list can be equipped
  // The method is const because the wrapper's address stays the same; the save it points to does
  // change. Storing the preset's address and not its index keeps the choice right after
  // SwapPreset.
  save.equipped = object_at<sim::PresetObject>(preset.memory_address);
}
