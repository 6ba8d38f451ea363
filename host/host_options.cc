/*
 * Turns the command line into an OptionsParse and builds the help and version texts.
 * parse_host_options walks the arguments from left to right and returns at the first help request,
 * version request or error, leaving later arguments unread. Both numeric options go through
 * parse_milliseconds with their own upper bound. The game limit's bound, its error message and the
 * help text draw on one constant, so they change together.
 */
#include "host_options.h"

#include <charconv>
#include <string>
#include <string_view>

#include "plugin/facts.h"

namespace host {

namespace {

// The --tick-ms error message spells this number out, so the two must be changed together.
constexpr int max_tick_ms = 60000;
// The plugin's own game limit: a test may only shorten it.
constexpr int max_game_limit_ms = facts::game_limit_ms;
std::string max_game_limit_text() { return std::to_string(max_game_limit_ms); }

// A number of milliseconds in 1..`most`, decimal digits only.
std::optional<int> parse_milliseconds(std::string_view text, int most) {
  // from_chars takes no leading blank or '+', and reports an overflow as an error. "12ms" stops at
  // 'm', short of `end`, and is refused; "-5" parses but fails the lower bound, as does "0".
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end || value < 1 || value > most) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

OptionsParse parse_host_options(const std::vector<std::string>& arguments) {
  // Starts from the HostOptions defaults, so an option that isn't given keeps its default and one
  // given twice keeps the last value.
  OptionsParse parse;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    // Compared as a whole, so "--help=x" isn't a help request and ends as an unknown option. A
    // "--help" that follows an option wanting a value is consumed as that value and never gets
    // here.
    if (argument == "--help" || argument == "-h") {
      parse.help = true;
      return parse;
    }
    if (argument == "--version") {
      parse.version = true;
      return parse;
    }
    // Searching backwards from position 0 can match only the first character, so this asks whether
    // the argument starts with '-'. An empty argument is refused here too.
    if (argument.rfind('-', 0) != 0) {
      parse.error =
          "unexpected argument " + std::string(argument) + " (the host takes only options; see --help)";
      return parse;
    }
    // "--name=VALUE" carries its value; "--name VALUE" takes the next argument.
    std::string name(argument);
    std::optional<std::string> value;
    const std::size_t equals = argument.find('=');
    // Splits at the first '=' only, so "--data=a=b" gives the name "--data" and the value "a=b". A
    // single-dash argument isn't split and fails the name check below.
    if (argument.rfind("--", 0) == 0 && equals != std::string_view::npos) {
      name = std::string(argument.substr(0, equals));
      value = std::string(argument.substr(equals + 1));
    }
    if (name != "--plugin" && name != "--garage" && name != "--data" && name != "--tick-ms" &&
        name != "--game-limit-ms") {
      parse.error = "unknown option " + std::string(argument) + " (see --help)";
      return parse;
    }
    if (!value) {
      if (i + 1 == arguments.size()) {
        parse.error = name + " needs a value (see --help)";
        return parse;
      }
      // Moves `i` past the value, so the loop doesn't read it again as an option. The value is
      // taken as it stands, even when it begins with '-'.
      value = arguments[++i];
    }
    // Catches "--data=" as well as an empty next argument. An empty path in HostOptions means the
    // default plugin or garage, so it mustn't come from an explicit option.
    if (value->empty()) {
      parse.error = name + " needs a value (see --help)";
      return parse;
    }
    if (name == "--plugin") {
      parse.options.plugin_file = *value;
    } else if (name == "--garage") {
      parse.options.garage_file = *value;
    } else if (name == "--data") {
      parse.options.data_folder = *value;
    } else if (name == "--game-limit-ms") {
      const std::optional<int> limit = parse_milliseconds(*value, max_game_limit_ms);
      if (!limit) {
        parse.error = "--game-limit-ms wants a whole number of milliseconds from 1 to " +
                      max_game_limit_text() + ", not " + *value;
        return parse;
      }
      parse.options.game_limit_ms = *limit;
    } else {
      // Only --tick-ms is left here, because the name check above lets through just the five known
      // names. A new option needs a place in that check and a branch of its own before this one.
      const std::optional<int> tick = parse_milliseconds(*value, max_tick_ms);
      if (!tick) {
        parse.error = "--tick-ms wants a whole number of milliseconds from 1 to 60000, not " + *value;
        return parse;
      }
      parse.options.tick_ms = *tick;
    }
  }
  return parse;
}

// The port and the game limit come from the facts constants, but the defaults shown for --data and
// --tick-ms are plain text and must follow HostOptions when those change.
std::string host_usage() {
  return "usage: liverydock-host [--plugin FILE] [--garage FILE] [--data DIR] [--tick-ms N]\n"
         "                       [--game-limit-ms N]\n"
         "\n"
         "Loads the Liverydock plugin into a simulated game, as the game's modding host does, so the\n"
         "plugin's server answers on http://127.0.0.1:" +
         std::to_string(facts::port) +
         " without the game.\n"
         "\n"
         "  --plugin FILE   the plugin library (default: liverydock.so, liverydock.dll on Windows,\n"
         "                  beside this program)\n"
         "  --garage FILE   the garage to simulate: a garage JSON file, or a presets document (a\n"
         "                  player's presets.json) (default: the built-in sample)\n"
         "  --data DIR      the host's data folder, created if missing (default: ./data)\n"
         "  --tick-ms N     the game thread's tick in milliseconds (default: 8)\n"
         "  --game-limit-ms N  for tests only: how long the plugin waits for the game thread, in\n"
         "                  milliseconds from 1 to " +
         max_game_limit_text() + " (default: the plugin's own " + max_game_limit_text() +
         ", as in the game)\n"
         "  --help          print this and exit\n"
         "  --version       print the version and exit\n"
         "\n"
         "Commands, one per line on standard input:\n"
         "  liverydock_presets        the plugin's command: write liverydock/presets.json in the data "
         "folder\n"
         "  liverydock_status         the plugin's command: whether it listens, and what it refused\n"
         "  liverydock_check          the plugin's command: whether the game is laid out as it expects\n" +
         host_commands_help() +
         "\n"
         "The plugin's console lines go to standard output, the host's own messages to standard error.\n";
}

std::string host_version() { return "liverydock-host " LIVERYDOCK_VERSION_TEXT "\n"; }

// Shared by host_usage and the console's help. Each description starts after two blanks and a
// 26-character name column, the width help_line in host_session.cc pads to for the plugin's
// commands.
std::string host_commands_help() {
  return "  help                      list the commands\n"
         "  plugin load|unload|reload load, unload or reload the plugin (its name may follow)\n"
         "  sim inventory on|off      whether the game gives the user's inventory\n"
         "  sim presets on|off        whether the game gives the user's saved presets\n"
         "  sim stall MS              the game thread sleeps MS milliseconds at its next tick\n"
         "  sim drop on|off           whether the game drops queued tasks without running them\n"
         "  sim hold on|off           whether the game thread holds queued tasks (printing how many wait)\n"
         "  sim paint-block moved|sound  moved: the game keeps the paint block elsewhere, as after a game\n"
         "                            update (liverydock_check then fails); sound: at byte 144 again\n"
         "  sim save FILE             write the game's current state as a garage file\n"
         "  quit                      unload the plugin and exit (so do Ctrl-C and SIGTERM)\n";
}

}  // namespace host
