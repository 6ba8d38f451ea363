// Reads one variable of the process's environment, as the C runtime holds it: what the development host
// set (setenv, _putenv_s) before it loaded the plugin. Called by game_limit.cc in onLoad, on the game
// thread. One source file per platform.
#pragma once

#include <optional>
#include <string>

namespace plugin {

// The value of the variable `name`, or nothing when it is not set (or, on Windows, cannot be copied).
// REQUIRES: no other thread changes the environment during the call.
[[nodiscard]] std::optional<std::string> environment_variable(const char* name);

}  // namespace plugin
