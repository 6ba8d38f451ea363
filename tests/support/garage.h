// Loading a garage into a simulated game for a test, from text or from a file of tests/fixtures. A
// garage that the game refuses fails the calling test with the game's message. Test thread.
#pragma once

#include <filesystem>
#include <string_view>

#include "pluginsdk/sim/garage.h"

namespace test_support {

// The path of tests/fixtures/<name>.
[[nodiscard]] std::filesystem::path fixture_path(std::string_view name);

// The game of the garage `text`; empty, with a test failure naming the error, when refused.
[[nodiscard]] sim::GamePtr load_garage(std::string_view text);

// The game of tests/fixtures/<name>; empty, with a test failure naming the error, when refused.
[[nodiscard]] sim::GamePtr load_fixture(std::string_view name);

}  // namespace test_support
