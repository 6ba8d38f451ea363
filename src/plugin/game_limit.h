// How long a request waits for the game thread to take its job: 5 s in the game. The development
// host may pass a shorter limit for its tests through LIVERYDOCK_GAME_LIMIT_MS (its --game-limit-ms
// option); the real host never sets that variable, and a player build (LIVERYDOCK_HOST_SDK_DIR) does not
// read it. Read by the plugin class's onLoad.
#pragma once

#include <chrono>
#include <string_view>

namespace plugin {

inline constexpr std::chrono::milliseconds kGameTimeLimit{5000};
inline constexpr const char* game_limit_variable = "LIVERYDOCK_GAME_LIMIT_MS";

// The limit `text` names: whole milliseconds from 1 to 5000, decimal digits only; anything else
// (nothing, a longer limit, a sign, other bytes) gives kGameTimeLimit, so the limit is never longer
// than the game's.
[[nodiscard]] std::chrono::milliseconds game_limit_from_text(std::string_view text);
// The limit for a plugin loaded now: game_limit_from_text of LIVERYDOCK_GAME_LIMIT_MS, or
// kGameTimeLimit when the variable is not set or the plugin is a player build.
[[nodiscard]] std::chrono::milliseconds game_limit_from_environment();

}  // namespace plugin
