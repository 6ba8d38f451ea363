#include "plugin/layout_check_command.h"

#include <new>
#include <string>
#include <vector>

#include "presets/layout_check.h"

namespace plugin {

void log_layout_check(GameWrapper* game, CVarManagerWrapper& console) {
  std::vector<std::string> lines;
  // A console callback must not throw into the host: a failure is told on the command's line.
  try {
    lines = presets::layout_check_lines(presets::read_layout_facts(game));
  } catch (const std::bad_alloc&) {
    lines = {"Liverydock check: couldn't finish: not enough memory."};
  } catch (...) {
    lines = {"Liverydock check: couldn't finish: the plugin failed."};
  }
  for (const std::string& line : lines) console.log(line);
}

}  // namespace plugin
