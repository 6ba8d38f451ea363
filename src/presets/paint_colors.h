// The paint colors of an imported preset: the step that applies a preset's color lines to both teams
// through the guarded write of the paint block. Called by the import job on the game thread.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// GameWrapper.h first: the SDK's items/ headers name "wrapperstructs.h", which lives in wrappers/, and
// Microsoft's compiler finds it only while a header of wrappers/ that included them is still open.
#include "bakkesmod/wrappers/GameWrapper.h"
#include "bakkesmod/wrappers/items/LoadoutSaveWrapper.h"
#include "bakkesmod/wrappers/items/LoadoutSetWrapper.h"
#include "bakkesmod/wrappers/items/LoadoutWrapper.h"
#include "presets/paint_block.h"
#include "presets/site_preset.h"

namespace presets {

// What the SDK's getters report for `loadout` (color ids, finish ids), with `team`, the index of the
// team the loadout belongs to in its preset (0 for LoadoutSetData::blue, 1 for orange).
// REQUIRES: game thread; `loadout` has a game object.
[[nodiscard]] CurrentPaint current_paint(LoadoutWrapper& loadout, std::int32_t team);

// Writes each team's color line into that team's loadout of a preset: team 0 into `data.blue`, team
// 1 into `data.orange`, only for a team whose `given` is set. A team succeeds when its loadout has a
// game object, write_paint_colors accepts the SDK's current readings and the getters then report the
// new ids; finishes never change. Returns "none" when no team is given, "set" when every given team
// succeeded, "skipped" when any failed.
// REQUIRES: game thread.
[[nodiscard]] std::string_view write_preset_colors(LoadoutSetData data,
                                                   const std::array<TeamColors, 2>& colors);

}  // namespace presets
