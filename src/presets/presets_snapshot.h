// The presets document's snapshot: what read_presets_snapshot.h copies out of the game (game thread, as
// short as it can be) and presets_document_from.h writes the JSON from (any thread, touching no game
// object). A plain movable value that owns everything.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bakkesmod/wrappers/wrapperstructs.h"

namespace presets {

// One equipped item of a team: a slot whose product is above 0, with the instance id of the slot's
// copy (0:0 when the instance list does not reach that slot).
struct SnapshotItem {
  ProductInstanceID instance{};
  std::int32_t slot = 0;
  std::int32_t product = 0;
};

// One team loadout that has a game object: its items items[first_item, first_item + item_count), its
// color ids, its finishes as the document writes them (the slot's product when the slot holds one),
// and the 48 bytes of its paint block.
struct SnapshotTeam {
  std::uint32_t first_item = 0;
  std::uint32_t item_count = 0;
  std::int32_t primary_finish = 0;
  std::int32_t accent_finish = 0;
  std::uint8_t primary = 0;
  std::uint8_t accent = 0;
  std::array<unsigned char, 48> paint_block{};
};

// One preset with a game object: its name names[name_offset, name_offset + name_size) as the game gave
// it (not escaped), whether it is the equipped set, and each team's index in teams (-1 for a loadout
// without a game object).
struct SnapshotPreset {
  std::uint32_t name_offset = 0;
  std::uint32_t name_size = 0;
  std::array<std::int32_t, 2> teams{-1, -1};
  bool equipped = false;
};

// One owned copy: its instance id, the ids its attributes set (0 when none) and its attributes' type
// names in array order as numbers into type_names, type_numbers[first_type, first_type + type_count).
struct SnapshotCopy {
  ProductInstanceID id{};
  std::int32_t paint = 0;
  std::int32_t team_edition = 0;
  std::int32_t edition = 0;
  std::uint32_t first_type = 0;
  std::uint32_t type_count = 0;
};

// What the presets document needs, copied from the game. Presets, teams and owned copies stand in the
// game's order (null entries left out). `owned` holds every copy, or, when the presets name few, the
// copies whose instance id some item names (and a few more, which no item names); a copy whose id comes again
// later is kept, and the writer lets the later one win.
struct PresetsSnapshot {
  std::vector<SnapshotPreset> presets;
  std::vector<SnapshotTeam> teams;
  std::vector<SnapshotItem> items;
  std::string names;
  std::vector<SnapshotCopy> owned;
  std::vector<std::uint32_t> type_numbers;
  std::vector<std::string> type_names;  // distinct type names, in order of first sight
};

// The heap bytes the snapshot holds (its vectors' and strings' capacities), for measurements.
[[nodiscard]] std::size_t snapshot_heap_bytes(const PresetsSnapshot& snapshot);

}  // namespace presets
