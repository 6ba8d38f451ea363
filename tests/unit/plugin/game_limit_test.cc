// The plugin's game limit: the game's 5 s unless a shorter limit is named in whole milliseconds; a
// longer or malformed one never lengthens it.
#include "plugin/game_limit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string_view>

namespace plugin {
namespace {

TEST(GameLimit, OnlyAShorterLimitInWholeMillisecondsIsTaken) {
  struct Case {
    const char* name;
    std::string_view text;
    std::int64_t ms;
  };
  const Case cases[] = {
      {"shorter", "500", 500},
      {"shortest", "1", 1},
      {"the game's own", "5000", 5000},
      {"longer", "5001", 5000},
      {"zero", "0", 5000},
      {"empty", "", 5000},
      {"negative", "-5", 5000},
      {"plus sign", "+5", 5000},
      {"blank before", " 500", 5000},
      {"unit after", "500ms", 5000},
      {"NUL inside", std::string_view("50\0", 3), 5000},
      {"past 64 bits", "9223372036854775808", 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(game_limit_from_text(c.text).count(), c.ms);
  }
}

}  // namespace
}  // namespace plugin
