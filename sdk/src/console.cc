// The simulated host console: the log sink and the registered commands.
#include "pluginsdk/sim/console.h"

#include <map>
#include <mutex>
#include <utility>

#include "bakkesmod/wrappers/cvarmanagerwrapper.h"
#include "game.h"

namespace sim {

struct Console {
  struct Command {
    std::function<void(std::vector<std::string>)> callback;
    std::string description;
    // Kept with the command as registered; run_console_command looks neither at it nor at the
    // caller before it runs the callback.
    unsigned char permissions = 0;
  };

  // Set in make_console before the console is handed out, and read by log without taking the
  // mutex.
  std::function<void(const std::string&)> log_sink;
  mutable std::mutex mutex;  // guards commands: registered from the host's thread, run on the game thread
  // Keyed by name, so a name has at most one command, and walking the map gives the byte order
  // that console_command_names returns.
  std::map<std::string, Command> commands;
};

// The delete has to sit here, where Console is a complete type; users of the header see only its
// declaration.
void ConsoleDeleter::operator()(Console* console) const { delete console; }

ConsolePtr make_console(std::function<void(const std::string&)> log_sink) {
  ConsolePtr console(new Console);
  console->log_sink = std::move(log_sink);
  return console;
}

// The handle carries just the address and owns nothing, so the console must outlive each handle
// made from it.
CVarManagerWrapper console_wrapper(Console& console, std::type_index plugin) {
  return CVarManagerWrapper(address_of(&console), plugin);
}

// Looks the command up under the lock but calls it after the lock is released, because the mutex
// is not recursive and a callback that registers a command would otherwise deadlock. True means
// the name was found, even if its callback is empty and nothing ran.
bool run_console_command(Console& console, const std::vector<std::string>& words) {
  if (words.empty()) return false;
  std::function<void(std::vector<std::string>)> callback;
  {
    std::lock_guard<std::mutex> hold(console.mutex);
    const auto found = console.commands.find(words[0]);
    if (found == console.commands.end()) return false;
    callback = found->second.callback;  // a copy: the command may re-register itself while it runs
  }
  if (callback) callback(words);
  return true;
}

bool has_console_command(const Console& console, const std::string& name) {
  std::lock_guard<std::mutex> hold(console.mutex);
  return console.commands.count(name) != 0;
}

std::string console_command_description(const Console& console, const std::string& name) {
  std::lock_guard<std::mutex> hold(console.mutex);
  const auto found = console.commands.find(name);
  return found == console.commands.end() ? std::string() : found->second.description;
}

std::vector<std::string> console_command_names(const Console& console) {
  std::lock_guard<std::mutex> hold(console.mutex);
  std::vector<std::string> names;
  for (const auto& entry : console.commands) names.push_back(entry.first);
  return names;
}

// Swapping with an empty map keeps the locked part short. A callback already running is
// unaffected, since run_console_command holds its own copy.
void forget_console_commands(Console& console) {
  std::map<std::string, Console::Command> dropped;
  {
    std::lock_guard<std::mutex> hold(console.mutex);
    dropped.swap(console.commands);
  }  // the callbacks are destroyed outside the lock
}

}  // namespace sim

// The console handle's hidden part: which console, and for which plugin.
struct CVarManagerWrapper::Impl {
  // Address of the sim::Console, not owned; 0 makes log and registerNotifier do nothing.
  std::uintptr_t console;
  std::type_index plugin;
};

CVarManagerWrapper::CVarManagerWrapper(std::uintptr_t mem, std::type_index pluginIdx)
    : pimpl(std::make_unique<Impl>(Impl{mem, pluginIdx})) {}
CVarManagerWrapper::CVarManagerWrapper(const CVarManagerWrapper& other)
    : pimpl(std::make_unique<Impl>(*other.pimpl)) {}
// `rhs` is already a copy, so the swap is also right for self-assignment, and the old Impl is
// freed with `rhs`.
CVarManagerWrapper& CVarManagerWrapper::operator=(CVarManagerWrapper rhs) {
  std::swap(pimpl, rhs.pimpl);
  return *this;
}
CVarManagerWrapper::~CVarManagerWrapper() = default;

// By value, as the host SDK declares it.
void CVarManagerWrapper::log(std::string text) {  // NOLINT(performance-unnecessary-value-param)
  if (pimpl->console == 0) return;
  sim::Console& console = *sim::object_at<sim::Console>(pimpl->console);
  if (console.log_sink) console.log_sink(text);
}

void CVarManagerWrapper::registerNotifier(std::string cvar, commandNotifier notifier, std::string description,
                                          unsigned char permissions) {
  std::function<void(std::vector<std::string>)> callback;
  // A null notifier leaves the callback empty; the name is still registered, and running it does
  // nothing but return true.
  if (notifier != nullptr) callback = notifier;
  registerNotifier(std::move(cvar), std::move(callback), std::move(description), permissions);
}

void CVarManagerWrapper::registerNotifier(std::string cvar,
                                          std::function<void(std::vector<std::string>)> notifier,
                                          std::string description, unsigned char permissions) {
  if (pimpl->console == 0) return;
  sim::Console& console = *sim::object_at<sim::Console>(pimpl->console);
  // Must be declared before `hold`: locals are destroyed in reverse order, so the lock goes first
  // and the replaced callback's destructor, which is plugin code, runs without it.
  sim::Console::Command command{std::move(notifier), std::move(description), permissions};
  std::lock_guard<std::mutex> hold(console.mutex);
  // For a new name operator[] first inserts an empty Command, which the swap fills. Registering
  // the same name twice leaves one entry, with the second callback, description and permissions.
  std::swap(console.commands[std::move(cvar)], command);
}  // `command` now holds the replaced callback; it is destroyed after the lock is released
