// The simulated host console: where CVarManagerWrapper::log lines go and where registered commands
// live. The development host owns one and runs commands on its game thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "bakkesmod/wrappers/cvarmanagerwrapper.h"
#include "pluginsdk/api.h"

namespace sim {

struct Console;

struct PLUGINSDK_API ConsoleDeleter {
  void operator()(Console* console) const;
};
using ConsolePtr = std::unique_ptr<Console, ConsoleDeleter>;

// `log_sink` receives every logged line exactly as logged.
PLUGINSDK_API ConsolePtr make_console(std::function<void(const std::string&)> log_sink);
// A console handle on `console`, as the host hands it to the plugin of class `plugin`.
PLUGINSDK_API CVarManagerWrapper console_wrapper(Console& console, std::type_index plugin = typeid(void));

// Runs the registered command named words[0] with all the words; false when there is no such command.
PLUGINSDK_API bool run_console_command(Console& console, const std::vector<std::string>& words);
// Whether a command of that name is registered, and its description ("" when none).
PLUGINSDK_API bool has_console_command(const Console& console, const std::string& name);
PLUGINSDK_API std::string console_command_description(const Console& console, const std::string& name);
// The names of the registered commands, in byte order.
PLUGINSDK_API std::vector<std::string> console_command_names(const Console& console);
// Drops every registered command (the host calls it before it closes a plugin library, since the
// callbacks are plugin code).
PLUGINSDK_API void forget_console_commands(Console& console);

}  // namespace sim
