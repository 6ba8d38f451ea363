/*
 * Carries out console lines against a HostSession. run_command_line splits a line into words and
 * hands it to the help, plugin or sim handler, or else to the commands the plugin registered with
 * the simulated console. load_session_plugin and unload_session_plugin keep session.plugin in step
 * with what is loaded, while the list of plugin command names survives an unload so that messages
 * can still explain those names. Nothing here locks the session, so calls that share one must not
 * overlap.
 */
#include "host_session.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <exception>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "host_options.h"
#include "host_output.h"
#include "pluginsdk/sim/game_control.h"

namespace host {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Splits at runs of blanks and copies each word, so the result doesn't depend on `line` staying
// alive. An empty or all-blank line gives no words.
std::vector<std::string> split_words(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_blank(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !is_blank(line[i])) ++i;
    // After trailing blanks `start` is already the end of the line; without this test an empty
    // word would be added.
    if (i > start) words.emplace_back(line.substr(start, i - start));
  }
  return words;
}

// The rest of `line` after its first `count` words, trimmed of blanks (so a file name may hold spaces).
std::string_view words_after(std::string_view line, std::size_t count) {
  // For "sim save  my file.json " and a count of 2, `i` stops at the 'm' and `end` just after the
  // last 'n', giving "my file.json". With no words beyond the count, `i` reaches the end and the
  // result is empty.
  std::size_t i = 0;
  for (std::size_t word = 0; word < count; ++word) {
    while (i < line.size() && is_blank(line[i])) ++i;
    while (i < line.size() && !is_blank(line[i])) ++i;
  }
  while (i < line.size() && is_blank(line[i])) ++i;
  std::size_t end = line.size();
  while (end > i && is_blank(line[end - 1])) --end;
  return line.substr(i, end - i);
}

// Wants exactly three words, as in "sim drop on", and lower-case on or off. Everything else gives
// nullopt, which the caller answers with the usage line.
std::optional<bool> parse_on_off(const std::vector<std::string>& words) {
  if (words.size() != 3) return std::nullopt;
  if (words[2] == "on") return true;
  if (words[2] == "off") return false;
  return std::nullopt;
}

// Writes the game as a garage file through a temporary file, so a reader never sees half of it.
void save_game(const sim::Game& game, const std::filesystem::path& file) {
  // Appends to the whole name, so "garage.json" becomes "garage.json.tmp" in the same folder,
  // which keeps the later rename within one directory.
  std::filesystem::path temporary = file;
  temporary += ".tmp";
  const std::string text = sim::save_garage_text(game);
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes what is still buffered, so the check must come after it to notice a failed
    // last write. A failed open sets the same state and is caught by the same check.
    out.close();
    if (out.fail()) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      print_host_message("sim save: couldn't write " + file.string());
      return;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, file, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    print_host_message("sim save: couldn't write " + file.string() + ": " + error.message());
    return;
  }
  print_host_message("saved the game to " + file.string());
}

constexpr const char* sim_usage =
    "usage: sim inventory|presets|drop|hold on|off, sim paint-block moved|sound, sim stall MS, sim save FILE";

void run_sim_command(HostSession& session, std::string_view line, const std::vector<std::string>& words) {
  if (words.size() == 1) {
    print_host_message(sim_usage);
    return;
  }
  const std::string& what = words[1];
  sim::Game& game = *session.game;
  if (what == "inventory" || what == "presets" || what == "drop" || what == "hold") {
    const std::optional<bool> on = parse_on_off(words);
    if (!on) {
      print_host_message("usage: sim " + what + " on|off");
      return;
    }
    if (what == "inventory") sim::set_inventory_available(game, *on);
    if (what == "presets") sim::set_presets_available(game, *on);
    if (what == "drop") sim::set_drop_tasks(game, *on);
    print_host_message("sim " + what + (*on ? " on" : " off"));
    // Unlike the other three switches, hold is kept in the session and not in the game. Setting
    // the reported count back to 0 makes report_held_tasks announce waiting tasks afresh after
    // each switch.
    if (what == "hold") {
      session.hold_tasks = *on;
      session.held_tasks_reported = 0;
    }
  } else if (what == "paint-block") {
    // The conditional yields a temporary string, whose life this reference extends to the end of
    // the block. A wrong word count gives an empty string, which fails the check below.
    const std::string& where = words.size() == 3 ? words[2] : std::string();
    if (where != "moved" && where != "sound") {
      print_host_message("usage: sim paint-block moved|sound");
      return;
    }
    sim::set_paint_block_moved(game, where == "moved");
    print_host_message("sim paint-block " + where);
  } else if (what == "stall") {
    int milliseconds = -1;
    const std::string& text = words.size() == 3 ? words[2] : std::string();
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), milliseconds);
    // Requires the number to fill the whole word: "50ms" stops early and is refused, "-5" parses
    // but is negative, and 0 is accepted.
    if (words.size() != 3 || error != std::errc() || stop != text.data() + text.size() || milliseconds < 0) {
      print_host_message("usage: sim stall MS (a whole number of milliseconds)");
      return;
    }
    sim::stall_next_tick(game, std::chrono::milliseconds(milliseconds));
    print_host_message("sim stall " + std::to_string(milliseconds) + " ms at the next tick");
  } else if (what == "save") {
    // Taken from the raw line and not from `words`, which has lost the spacing: a name with two
    // blanks in a row stays intact.
    const std::string_view file = words_after(line, 2);
    if (file.empty()) {
      print_host_message("usage: sim save FILE");
      return;
    }
    save_game(game, std::filesystem::path(std::string(file)));
  } else {
    print_host_message("unknown command: sim " + what + " (" + sim_usage + ")");
  }
}

// The name a player types after `plugin load`: the library's file name without its extension.
std::string plugin_name(const HostSession& session) { return session.plugin_file.stem().string(); }

// True when `name` is the plugin's name, in any letter case (Windows file names ignore case).
bool names_the_plugin(const HostSession& session, const std::string& name) {
  // The size test comes first because std::equal is given no end for `own` and would otherwise
  // read past it. Only the letters A to Z are folded.
  const std::string own = plugin_name(session);
  return name.size() == own.size() && std::equal(name.begin(), name.end(), own.begin(), [](char a, char b) {
           const auto lower = [](char c) {
             return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
           };
           return lower(a) == lower(b);
         });
}

// `plugin load|unload|reload`, bare or followed by the plugin's name, as players type it in the game.
void run_plugin_command(HostSession& session, const std::vector<std::string>& words) {
  // Stays empty for a bare "plugin" or for more than three words, so those fall through to the
  // usage line.
  const std::string what = words.size() == 2 || words.size() == 3 ? words[1] : "";
  const bool known = what == "load" || what == "unload" || what == "reload";
  if (known && words.size() == 3 && !names_the_plugin(session, words[2])) {
    print_host_message("plugin " + what + ": no plugin named " + words[2] + " (this host loads " +
                       plugin_name(session) + ")");
    return;
  }
  if (what == "load") {
    // load_session_plugin returns quietly when a plugin is loaded, so the message has to come from
    // here.
    if (session.plugin) {
      print_host_message("plugin load: a plugin is loaded already");
      return;
    }
    load_session_plugin(session);
  } else if (what == "unload") {
    if (!session.plugin) {
      print_host_message("plugin unload: no plugin is loaded");
      return;
    }
    unload_session_plugin(session);
  } else if (what == "reload") {
    // Does nothing when no plugin is loaded, so reload then acts as a plain load. If the load
    // fails, the session is left without a plugin.
    unload_session_plugin(session);
    load_session_plugin(session);
  } else {
    print_host_message("usage: plugin load|unload|reload [" + plugin_name(session) + "]");
  }
}

// Runs a command the plugin registered. A throw out of its callback is the plugin's fault, not the
// game's: it is reported on one line and the host goes on. False when there is no such command.
bool run_plugin_console_command(HostSession& session, const std::vector<std::string>& words) {
  std::string failure;
  try {
    return sim::run_console_command(*session.console, words);
  } catch (const std::exception& error) {
    failure = error.what();
  } catch (...) {
    failure = "an exception that is not a std::exception";
  }
  for (char& c : failure) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';  // one line
  }
  print_host_message(words[0] + " failed: " + failure);
  // The command exists although it failed; returning false would make run_command_line also call
  // it unknown.
  return true;
}

// One line of the help text: the name in the column width host_commands_help() uses, then `what`.
std::string help_line(const std::string& name, const std::string& what) {
  // A 17-character name such as "liverydock_status" gets 9 spaces; a name of 26 characters or more
  // still gets one, so it never runs into its description.
  constexpr std::size_t name_width = 26;
  return "  " + name + std::string(name.size() < name_width ? name_width - name.size() : 1, ' ') + what +
         "\n";
}

// The host's commands, then the plugin's with the descriptions it registered them with.
void print_help(const HostSession& session) {
  std::string text = "liverydock-host: commands, one per line:\n" + host_commands_help();
  if (session.plugin) {
    for (const std::string& name : sim::console_command_names(*session.console)) {
      text += help_line(name, sim::console_command_description(*session.console, name));
    }
  } else {
    // These names were remembered from the last successful load; the list is empty if there was
    // none.
    for (const std::string& name : session.plugin_commands)
      text += help_line(name, "(the plugin is not loaded)");
  }
  print_host_text(text);
}

bool is_plugin_command(const HostSession& session, const std::string& name) {
  return std::find(session.plugin_commands.begin(), session.plugin_commands.end(), name) !=
         session.plugin_commands.end();
}

}  // namespace

// Returns true at once when a plugin is already loaded. On failure it prints the loader's error
// and leaves session.plugin empty and the remembered command names as they were.
bool load_session_plugin(HostSession& session) {
  if (session.plugin) return true;
  PluginLoad load = load_plugin(session.plugin_file, *session.game, *session.console);
  if (!load.plugin) {
    print_host_message(load.error);
    return false;
  }
  session.plugin = load.plugin;
  // A snapshot taken once the load has succeeded. It isn't cleared on unload, because print_help
  // and is_plugin_command use it while no plugin is loaded.
  session.plugin_commands = sim::console_command_names(*session.console);
  const auto& info = *session.plugin->info;
  print_host_message(std::string("loaded ") + info.pluginName + " " + info.pluginVersion + " from " +
                     session.plugin_file.string());
  return true;
}

void unload_session_plugin(HostSession& session) {
  if (!session.plugin) return;
  // Copied first because reset() destroys the stored value and unload_plugin still needs it. The
  // session thus already counts as unloaded while unload_plugin runs.
  const LoadedPlugin plugin = *session.plugin;
  session.plugin.reset();
  unload_plugin(plugin, *session.game, *session.console);
  print_host_message("unloaded the plugin");
}

// The host's own names are tried first, so a plugin command called help, plugin or sim can't be
// reached from here. quit counts only when it stands alone; "quit now" goes on to the plugin's
// commands.
CommandOutcome run_command_line(HostSession& session, std::string_view line) {
  const std::vector<std::string> words = split_words(line);
  if (words.empty()) return CommandOutcome::keep_running;
  const std::string& name = words[0];
  if (name == "quit" && words.size() == 1) return CommandOutcome::quit;
  if (name == "help") {
    print_help(session);
  } else if (name == "plugin") {
    run_plugin_command(session, words);
  } else if (name == "sim") {
    // Passes the raw line along with the words, since sim save needs the file name with its
    // spacing.
    run_sim_command(session, line, words);
  } else if (!session.plugin && is_plugin_command(session, name)) {
    print_host_message(name + ": the plugin is not loaded (plugin load loads it)");
  } else if (!run_plugin_console_command(session, words)) {
    print_host_message("unknown command: " + name + " (help lists the commands)");
  }
  return CommandOutcome::keep_running;
}

void report_held_tasks(HostSession& session) {
  if (!session.hold_tasks) return;
  const std::size_t waiting = sim::queued_task_count(*session.game);
  // Prints only when the count changes: counts of 2, 2, 3 give two messages. An empty queue right
  // after hold is switched on prints nothing, because the reported count starts at 0.
  if (waiting == session.held_tasks_reported) return;
  session.held_tasks_reported = waiting;
  print_host_message("sim hold: " + std::to_string(waiting) + " task(s) waiting");
}

}  // namespace host
