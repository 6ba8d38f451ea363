// liverydock-host: the development host. Loads the plugin library into a simulated game as the
// game's modding host does, ticks the game thread, and runs console commands from standard input.
// The main thread is the game thread.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "console_input.h"
#include "host_options.h"
#include "host_output.h"
#include "host_session.h"
#include "platform.h"
#include "plugin/facts.h"
#include "pluginsdk/sim/game_control.h"
#include "sample_garage.h"

namespace {

constexpr int exit_failure = 1;
constexpr int exit_usage = 2;

std::filesystem::path default_plugin_file() {
  return host::executable_folder() / host::default_plugin_file_name();
}

int run_host(const host::HostOptions& options) {
  sim::GarageLoad garage = options.garage_file.empty()
                               ? sim::load_garage_text(host::sample_garage_json, "sample garage")
                               : sim::load_garage_file(options.garage_file);
  if (!garage.game) {
    host::print_host_message(garage.error);
    return exit_failure;
  }
  // A presets document leaves much of the game untold; the host says what it took for it.
  if (!garage.assumed.empty()) host::print_host_message(garage.assumed);

  std::error_code error;
  const std::filesystem::path data_folder = std::filesystem::absolute(options.data_folder, error);
  if (!error) std::filesystem::create_directories(data_folder, error);
  if (error || !std::filesystem::is_directory(data_folder)) {
    host::print_host_message("can't use " + options.data_folder.string() + " as the data folder" +
                             (error ? ": " + error.message() : ""));
    return exit_failure;
  }
  sim::set_data_folder(*garage.game, data_folder);

  host::HostSession session;
  session.game = std::move(garage.game);
  session.console = sim::make_console([](const std::string& line) { host::print_console_line(line); });
  session.plugin_file = options.plugin_file.empty() ? default_plugin_file() : options.plugin_file;

  // For tests only: the plugin reads its game limit from this variable when it loads; the real host
  // never sets it.
  if (options.game_limit_ms) {
    host::set_environment_variable(facts::game_limit_variable, std::to_string(*options.game_limit_ms));
  }
  host::watch_stop_signals();
  host::keep_socket_library_loaded();
  if (!host::load_session_plugin(session)) return exit_failure;
  host::print_host_message(
      "game running: garage " +
      (options.garage_file.empty() ? std::string("built-in sample") : options.garage_file.string()) +
      ", data folder " + data_folder.string() +
      "; the plugin's address is http://127.0.0.1:" + std::to_string(facts::port) +
      " (its own line says whether it"
      " listens); type commands, quit to stop (see --help)");

  host::ConsoleInput input;
  const auto tick = std::chrono::milliseconds(options.tick_ms);
  while (!host::stop_requested()) {
    bool quit = false;
    for (const std::string& line : input.take_lines()) {
      if (host::run_command_line(session, line) == host::CommandOutcome::quit) {
        quit = true;
        break;
      }
    }
    if (quit) break;
    if (session.hold_tasks) {
      host::report_held_tasks(session);
    } else {
      sim::run_tick(*session.game);
    }
    if (const std::size_t dropped = sim::take_dropped_task_count(*session.game); dropped > 0) {
      host::print_host_message("sim drop: dropped " + std::to_string(dropped) +
                               " task(s) without running them");
    }
    input.wait_for_line(tick);
  }
  host::unload_session_plugin(session);
  host::print_host_message("stopped");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  host::use_raw_output_streams();
  const host::OptionsParse parse = host::parse_host_options(std::vector<std::string>(argv + 1, argv + argc));
  if (parse.help || parse.version) {
    std::fputs((parse.help ? host::host_usage() : host::host_version()).c_str(), stdout);
    return 0;
  }
  if (!parse.error.empty()) {
    host::print_host_message(parse.error);
    return exit_usage;
  }
  return run_host(parse.options);
}
