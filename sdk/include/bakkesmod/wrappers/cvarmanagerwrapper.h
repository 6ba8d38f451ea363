// The host console a plugin writes to and registers commands with. Called from the host's calls into
// the plugin (load, unload, commands); command callbacks run on the game thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "bakkesmod/plugin/bakkesmodsdk.h"

// A command callback without state; it receives the words of the command line, name first.
using commandNotifier = void (*)(std::vector<std::string>);

class BAKKESMOD_PLUGIN_IMPORT CVarManagerWrapper {
 public:
  // `pluginIdx` is the type of the plugin the host made this console handle for.
  CVarManagerWrapper(std::uintptr_t mem, std::type_index pluginIdx);
  CVarManagerWrapper(const CVarManagerWrapper& other);
  CVarManagerWrapper& operator=(CVarManagerWrapper rhs);
  ~CVarManagerWrapper();

  // Registers (or replaces) the console command `cvar`.
  void registerNotifier(std::string cvar, commandNotifier notifier, std::string description,
                        unsigned char permissions);
  void registerNotifier(std::string cvar, std::function<void(std::vector<std::string>)> notifier,
                        std::string description, unsigned char permissions);
  // Writes one console line.
  void log(std::string text);

 private:
  struct Impl;
  std::unique_ptr<Impl> pimpl;
};
