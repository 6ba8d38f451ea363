/*
 * Copies getenv's text at once; a variable set but empty gives an empty string, not nullopt.
 */
#include <cstdlib>

#include "plugin/environment.h"

namespace plugin {

std::optional<std::string> environment_variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace plugin
