#include "plugin/game_limit.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <system_error>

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
  const char* text = std::getenv(game_limit_variable);
  return text == nullptr ? kGameTimeLimit : game_limit_from_text(text);
#else
  return kGameTimeLimit;  // a player build reads nothing from its environment
#endif
}

}  // namespace plugin
