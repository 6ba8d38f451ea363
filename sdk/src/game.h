// The simulated game's objects, as the SDK library keeps them in memory. Private to the library: the
// wrappers carry the addresses of these objects, and the garage loader and saver fill and read them.
// Game thread only, except the fields marked as shared (switches, task queue, data folder).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include <typeindex>

#include "bakkesmod/wrappers/GameWrapper.h"
#include "bakkesmod/wrappers/wrapperstructs.h"
#include "pluginsdk/sim/garage.h"

namespace sim {

struct ProductObject {
  int id = 0;
};

struct SlotObject {
  int index = 0;
  ProductObject* default_product = nullptr;  // null: the slot has no default
};

struct AttributeObject {
  // The type name, kept once per distinct name in Game::attribute_types (as the game keeps its type
  // names in one place), so that reading the names of many attributes touches only a few strings.
  const std::string* type = nullptr;  // null reads as an empty name
  int value = 0;                      // what the painted, team-edition and special-edition getters give
};

struct OwnedObject {
  int product = 0;
  ProductInstanceID instance{};
  std::vector<AttributeObject*> attributes;  // null entries are null attributes
};

// Paint block: three 16-byte records (the loadout's own, team 0's, team 1's). In each record byte 0 is
// the team number, 1 the primary color id, 2 the accent color id, 8..11 and 12..15 the primary and
// accent finish ids (signed, little-endian). This is the game's side of the layout; the plugin states
// its reading of it in src/presets/paint_block.h, since the SDK includes nothing of the plugin.
inline constexpr std::size_t kPaintBlockOffset = 144;
inline constexpr std::size_t kPaintBlockSize = 48;
inline constexpr std::size_t kPaintRecordSize = 16;
// Where a game whose layout has moved (`sim paint-block moved`) keeps the block: past byte 191, so
// the old place and the new one share no byte.
inline constexpr std::size_t kMovedPaintBlockOffset = 232;
inline constexpr std::size_t kLoadoutFieldBytes = kMovedPaintBlockOffset + kPaintBlockSize + 8;

// One team's loadout. Plain memory stands for the game's fields, the paint block among them at
// `paint_offset`: byte 144, where the plugin reads and writes it, or kMovedPaintBlockOffset in a
// moved layout, where the getters then read it while bytes 144..191 hold other fields.
struct LoadoutObject {
  unsigned char fields[kLoadoutFieldBytes] = {};
  std::size_t paint_offset = kPaintBlockOffset;
  int team = 0;                              // 0 or 1: which team of its preset it is
  std::vector<int> products;                 // product id per slot; 0 or less is empty
  std::vector<ProductInstanceID> instances;  // instance id per slot; may be shorter

  unsigned char* paint() { return fields + paint_offset; }
  const unsigned char* paint() const { return fields + paint_offset; }
};
static_assert(std::is_standard_layout_v<LoadoutObject>, "the paint block offset needs a plain layout");
static_assert(offsetof(LoadoutObject, fields) == 0, "the fields start the object, as the game's do");

struct PresetObject {
  std::string name;
  LoadoutObject* teams[2] = {nullptr, nullptr};  // null: a team without a loadout object
  Game* game = nullptr;
};

struct Inventory {
  std::map<int, int> catalogue;          // product id -> the slot the game puts it in
  std::vector<SlotObject*> slots;        // null entries are null slots
  std::vector<ProductObject*> unlocked;  // null entries are null products
  std::vector<OwnedObject*> owned;       // null entries are null copies
};

struct PresetSave {
  std::vector<PresetObject*> presets;  // null entries are null presets
  PresetObject* equipped = nullptr;
  int preset_limit = 50;
  Game* game = nullptr;  // the game that owns this list (AddPreset stores new presets there)
};

using Task = std::function<void(GameWrapper*)>;

struct Game {
  Game() { save.game = this; }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  Inventory inventory;
  PresetSave save;

  // Shared with other threads.
  std::atomic<bool> inventory_available{true};
  std::atomic<bool> presets_available{true};
  std::atomic<bool> drop_tasks{false};
  std::atomic<std::size_t> dropped_tasks{0};     // tasks Execute destroyed unrun, not yet reported
  std::atomic<int> new_preset_missing_team{-1};  // 0 or 1: AddPreset leaves that team without a loadout
  std::atomic<std::int64_t> stall_ms{0};
  mutable std::mutex mutex;  // guards queue and data_folder
  std::deque<Task> queue;
  std::filesystem::path data_folder{"data"};

  // Storage of every object; deques keep addresses stable, nothing is ever removed.
  std::map<int, ProductObject> product_objects;
  std::deque<SlotObject> slot_objects;
  std::deque<AttributeObject> attribute_objects;
  std::set<std::string> attribute_types;  // every distinct attribute type name; nodes never move
  std::deque<OwnedObject> owned_objects;
  std::deque<LoadoutObject> loadout_objects;
  std::deque<PresetObject> preset_objects;
  // Whether the game's layout has the paint block at kMovedPaintBlockOffset (set_paint_block_moved);
  // new loadouts are laid out so. Game thread only.
  bool paint_block_moved = false;
};

// The product object of `id`, made on first use.
ProductObject* product_object(Game& game, int id);
// A new loadout of team `team` (0 or 1) with colors and finishes 0, laid out as a garage team gives
// them: record 0 and the team's own record carry its team number, the other record the other number.
// The block is where the game's layout keeps it (game.paint_block_moved).
LoadoutObject* new_loadout(Game& game, int team);
// Writes the four-number form of a team's colors into the paint block (record 0 and the team's own
// record; the other record gets only its team number).
void write_team_colors(LoadoutObject& loadout, int primary, int accent, std::int32_t primary_finish,
                       std::int32_t accent_finish);
std::int32_t read_le32(const unsigned char* bytes);
// Fills the 48 bytes a moved paint block left with what stands for the game's other fields: a fixed
// pattern whose team bytes are neither 0 nor 1, so it never passes for a paint record.
void fill_other_fields(unsigned char* bytes);

template <typename T>
T* object_at(std::uintptr_t address) {
  return reinterpret_cast<T*>(address);
}
template <typename T>
std::uintptr_t address_of(const T* object) {
  return reinterpret_cast<std::uintptr_t>(object);
}

}  // namespace sim

// The game handle's hidden part: which game, and for which plugin (type flags and class).
struct GameWrapper::Impl {
  std::uintptr_t game;
  long plugin_type;
  std::type_index plugin;
};
