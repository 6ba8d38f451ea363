// How long a request waits for the game thread to take its job: facts::game_limit_ms in the game. The
// development host may pass a shorter limit for its tests through the variable game_limit_variable (its
// --game-limit-ms option); the real host never sets that variable, and a player build
// (LIVERYDOCK_HOST_SDK_DIR) does not read it. Read by the plugin class's onLoad.
#pragma once

#include <chrono>
#include <string_view>

#include "plugin/facts.h"

namespace plugin {

inline constexpr std::chrono::milliseconds kGameTimeLimit{facts::game_limit_ms};
inline constexpr const char* game_limit_variable = facts::game_limit_variable;

// The limit `text` names: whole milliseconds from 1 to kGameTimeLimit, decimal digits only; anything else
// (nothing, a longer limit, a sign, other bytes) gives kGameTimeLimit, so the limit is never longer
// than the game's.
[[nodiscard]] std::chrono::milliseconds game_limit_from_text(std::string_view text);
// The limit for a plugin loaded now: game_limit_from_text of game_limit_variable, or
// kGameTimeLimit when the variable is not set or the plugin is a player build.
[[nodiscard]] std::chrono::milliseconds game_limit_from_environment();

}  // namespace plugin
