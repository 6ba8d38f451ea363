// The running development host: the simulated game, its console, the plugin (when loaded), and the
// commands typed on standard input. Everything here runs on the host's game thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loaded_plugin.h"
#include "pluginsdk/sim/console.h"
#include "pluginsdk/sim/garage.h"

namespace host {

struct HostSession {
  sim::GamePtr game;
  sim::ConsolePtr console;
  std::filesystem::path plugin_file;
  std::optional<LoadedPlugin> plugin;
  // The commands the plugin registered while it was loaded, so that typing one while it is unloaded
  // says so rather than calling the command unknown.
  std::vector<std::string> plugin_commands;
  // `sim hold on`: the main loop runs no tick and reports the queued tasks instead (host_session.cc).
  bool hold_tasks = false;
  std::size_t held_tasks_reported = 0;  // the number last reported while holding
};

// While session.hold_tasks is on, prints "sim hold: N task(s) waiting" when the number of queued tasks
// differs from the last one printed. Called by the main loop where it would tick.
void report_held_tasks(HostSession& session);

enum class CommandOutcome { keep_running, quit };

// Loads session.plugin_file unless a plugin is loaded; reports on standard error. False on failure.
bool load_session_plugin(HostSession& session);
// Unloads the plugin if one is loaded.
void unload_session_plugin(HostSession& session);

// Runs one console line: the host's own commands (help, quit, plugin ..., sim ...) or a command the
// plugin registered. A blank line does nothing; an unknown command, a wrong argument or a plugin command
// while the plugin is unloaded prints one line to standard error and changes nothing; `sim` alone prints
// its usage.
CommandOutcome run_command_line(HostSession& session, std::string_view line);

}  // namespace host
