#include <stdlib.h>  // _dupenv_s

#include <cstdlib>
#include <memory>

#include "plugin/environment.h"

namespace plugin {

// Microsoft's compiler calls getenv unsafe (a later change to the environment may leave its pointer
// dangling), so with it the value is copied out by _dupenv_s, from the same C runtime environment.
// MinGW links msvcrt.dll, which has no _dupenv_s; there getenv's value is copied at once.
#ifdef _MSC_VER

namespace {

struct Free {
  void operator()(char* value) const { std::free(value); }
};

}  // namespace

std::optional<std::string> environment_variable(const char* name) {
  char* value = nullptr;
  std::size_t size = 0;
  const errno_t error = _dupenv_s(&value, &size, name);
  const std::unique_ptr<char, Free> owned(value);
  if (error != 0 || value == nullptr) return std::nullopt;
  return std::string(value);
}

#else

std::optional<std::string> environment_variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

#endif

}  // namespace plugin
