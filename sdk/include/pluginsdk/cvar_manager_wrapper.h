// The host console a plugin writes to and registers commands with. Called from the host's calls into
// the plugin (load, unload, commands); command callbacks run on the game thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pluginsdk/api.h"

class PLUGINSDK_API CVarManagerWrapper {
 public:
  explicit CVarManagerWrapper(std::uintptr_t address = 0) : memory_address(address) {}
  // Writes one console line.
  void log(const std::string& text);
  // Registers a console command; the callback receives the words of the command line, name first.
  void registerNotifier(std::string name, std::function<void(std::vector<std::string>)> callback,
                        std::string description, unsigned char permissions);

  std::uintptr_t memory_address;
};
