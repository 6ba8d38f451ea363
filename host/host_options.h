// The development host's command line: which plugin library, which garage, which data folder, how
// fast the game thread ticks, and (for tests only) a shorter game limit for the plugin. Parsed once on
// the main thread at start.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct HostOptions {
  std::filesystem::path plugin_file;  // empty: the plugin library beside the host program
  std::filesystem::path garage_file;  // empty: the built-in sample garage
  std::filesystem::path data_folder = "data";
  int tick_ms = 8;
  // For tests only: the plugin's limit on the game's answer, shorter than the game's facts::game_limit_ms;
  // the host passes it in the plugin's environment (load_session_plugin). Empty: the plugin keeps its own.
  std::optional<int> game_limit_ms;
};

// What the command line asks for: run with `options`, print the help text or the version, or stop with
// `error` (one line, without the program name).
struct OptionsParse {
  HostOptions options;
  bool help = false;
  bool version = false;
  std::string error;
};

// `arguments` excludes the program name. Accepts "--name VALUE" and "--name=VALUE".
[[nodiscard]] OptionsParse parse_host_options(const std::vector<std::string>& arguments);

// The --help text, ending in a line break.
[[nodiscard]] std::string host_usage();
// The --version line, ending in a line break.
[[nodiscard]] std::string host_version();
// The host's own console commands, one line each ("  NAME ARGS   what it does"), for --help and the
// console's help command.
[[nodiscard]] std::string host_commands_help();

}  // namespace host
