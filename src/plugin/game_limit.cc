#include "plugin/game_limit.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include "plugin/environment.h"

namespace plugin {

std::chrono::milliseconds game_limit_from_text(std::string_view text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  // from_chars takes no '+' and no blank, and reports overflow.
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end || value < 1 || value > kGameTimeLimit.count()) {
    return kGameTimeLimit;
  }
  return std::chrono::milliseconds(value);
}

std::chrono::milliseconds game_limit_from_environment() {
#if defined(LIVERYDOCK_GAME_LIMIT_FROM_ENVIRONMENT)
  const std::optional<std::string> text = environment_variable(game_limit_variable);
  return text ? game_limit_from_text(*text) : kGameTimeLimit;
#else
  return kGameTimeLimit;  // a player build reads nothing from its environment
#endif
}

}  // namespace plugin
