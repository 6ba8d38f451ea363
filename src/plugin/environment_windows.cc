#include <stdlib.h>  // _dupenv_s

#include <cstdlib>
#include <memory>

#include "plugin/environment.h"

namespace plugin {

namespace {

struct Free {
  void operator()(char* value) const { std::free(value); }
};

}  // namespace

// _dupenv_s reads the same C runtime environment as std::getenv, but hands back its own copy, so the
// value stays valid whatever changes the environment afterwards (Microsoft's compiler marks getenv
// unsafe for that reason).
std::optional<std::string> environment_variable(const char* name) {
  char* value = nullptr;
  std::size_t size = 0;
  const errno_t error = _dupenv_s(&value, &size, name);
  const std::unique_ptr<char, Free> owned(value);
  if (error != 0 || value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace plugin
