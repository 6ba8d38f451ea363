// The liverydock_check console command: checks, against the live game, what the plugin assumes of it
// beyond the SDK's promises (presets/layout_check.h) and logs one line per assumption, then a verdict.
// Runs on the game thread, where the host runs console commands; changes nothing in the game.
#pragma once

#include <string_view>

#include "bakkesmod/wrappers/GameWrapper.h"
#include "bakkesmod/wrappers/cvarmanagerwrapper.h"

namespace plugin {

inline constexpr std::string_view check_command_name = "liverydock_check";
inline constexpr std::string_view check_command_description =
    "Checks that the game is still laid out as Liverydock expects, and says what will not work if not";

// Logs presets::layout_check_lines of the game, one console line each. When reading the game fails
// (out of memory, anything thrown) it logs one line instead, "Liverydock check: couldn't finish: "
// and the reason. Nothing is thrown out of this function.
// REQUIRES: game thread; `game` is not null.
void log_layout_check(GameWrapper* game, CVarManagerWrapper& console);

}  // namespace plugin
