// The paint colours of an imported preset: the guarded write into a game loadout object's paint block
// (bytes 144..191: the loadout's own record, then team 0's and team 1's, 16 bytes each), and the step
// that applies a preset's colour lines to both teams. Called by the import job on the game thread; only
// the two colour bytes of a record are ever written.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "pluginsdk/loadout_wrappers.h"
#include "presets/site_preset.h"

// What the SDK getters report for one loadout, with the team index the loadout belongs to.
struct CurrentPaint {
  std::int32_t team = 0;
  std::uint8_t primary = 0;
  std::uint8_t accent = 0;
  std::int32_t primary_finish = 0;
  std::int32_t accent_finish = 0;
};

// Writes `primary` and `accent` into bytes 1 and 2 of record 0 and, when it agrees with `current` in
// all five fields (team byte, both colour bytes, both little-endian finish ids), of the team's own
// record. Returns false and writes nothing when `current.team` is not 0 or 1 or record 0 disagrees
// with `current` in any field.
// REQUIRES: game thread; `loadout_address` is the non-zero address of a live loadout object.
[[nodiscard]] bool write_paint_colors(std::uint64_t loadout_address, const CurrentPaint& current,
                                      std::uint8_t primary, std::uint8_t accent);

// Writes each team's colour line into that team's loadout of a preset: team 0 into `data.team0`, team
// 1 into `data.team1`, only for a team whose `given` is set. A team succeeds when its loadout has a
// game object, write_paint_colors accepts the SDK's current readings and the getters then report the
// new ids; finishes never change. Returns "none" when no team is given, "set" when every given team
// succeeded, "skipped" when any failed.
// REQUIRES: game thread.
[[nodiscard]] std::string_view write_preset_colors(const LoadoutSetData& data,
                                                   const std::array<TeamColors, 2>& colors);
