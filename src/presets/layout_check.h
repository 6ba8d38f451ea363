// What the plugin takes for granted of the game beyond the SDK's promises, checked against the live
// game without changing it: the facts behind the console command liverydock_check and its lines.
// read_layout_facts runs on the game thread; the other functions are pure, any thread.
//
// The assumptions, and the readers that lean on them:
//  - paint block: the 48 bytes at byte 144 of a loadout object are the game's paint, record 0 being
//    what the color and finish getters report (paint_raw in GET /presets; the import's color write);
//  - preset addresses: a preset's wrapper carries one address however often the list is read, no two
//    presets share one, and the equipped preset carries the address it has in the list (the snapshot
//    tells the equipped preset by comparing addresses);
//  - item ids: GetOnlineLoadoutV2 gives the id of the copy in each slot of GetLoadout, by slot index
//    (the snapshot pairs them by index to find each item's paint and editions).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bakkesmod/wrappers/GameWrapper.h"

namespace presets {

// Where a first disagreement was seen: the preset's place in the game's list (0 for the first entry,
// null entries counted), and the team index, -1 when the preset as a whole is meant.
struct CheckPlace {
  std::int32_t preset = 0;
  std::int32_t team = -1;
  std::string name;  // the preset's name, filled in by read_layout_facts
};

struct PaintFacts {
  std::int32_t loadouts = 0;     // loadouts with a game object
  std::int32_t disagreeing = 0;  // of those, loadouts whose record 0 disagrees with the getters
  CheckPlace first;              // the first disagreeing one
};

struct AddressFacts {
  std::int32_t presets = 0;       // presets with a game object in the first read of the list
  std::int32_t changed = 0;       // of those, presets at another address (or none) in the second read
  std::int32_t shared = 0;        // of those, presets whose address another entry of the list carries too
  bool equipped_set = false;      // the game names an equipped preset
  bool equipped_in_list = false;  // ... and its address is one of the list's
  CheckPlace first_changed;
  CheckPlace first_shared;
};

struct ItemIdFacts {
  std::int32_t loadouts = 0;  // loadouts with a game object
  // Ids at a slot of GetLoadout that name a copy the user owns, and of those, the ids whose copy is of
  // another product than the slot holds.
  std::int32_t compared = 0;
  std::int32_t misplaced = 0;
  std::int32_t longer = 0;  // loadouts with more ids than slots
  CheckPlace first;         // the first misplaced id or longer list
};

struct LayoutFacts {
  bool presets_loaded = false;    // the game gives the saved presets
  bool inventory_loaded = false;  // the game gives the inventory
  PaintFacts paint;
  AddressFacts addresses;
  ItemIdFacts item_ids;  // meaningful only with both loaded
};

// Reads the presets list twice, every loadout's paint block and getters, its slots and ids, and the
// owned copies' ids and products. Writes nothing. Allocation failures propagate to the caller.
// REQUIRES: game thread; `game` is not null.
[[nodiscard]] LayoutFacts read_layout_facts(GameWrapper* game);

// Compares two reads of the preset list, given as the addresses of its entries (0 for a null entry),
// and the equipped preset's address (0 for none). Fills every field of AddressFacts but the names.
[[nodiscard]] AddressFacts compare_preset_addresses(const std::vector<std::uint64_t>& first,
                                                    const std::vector<std::uint64_t>& second,
                                                    std::uint64_t equipped);

// The command's lines: one per assumption ("Liverydock check: paint block: ..."), each saying what
// agrees of how many, what disagrees (with the first place), or why it was not checked; then the
// verdict: passed, failed (what will not work, and where to report it), or incomplete.
[[nodiscard]] std::vector<std::string> layout_check_lines(const LayoutFacts& facts);

}  // namespace presets
