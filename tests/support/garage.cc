#include "support/garage.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace test_support {

std::filesystem::path fixture_path(std::string_view name) {
  return std::filesystem::path(LIVERYDOCK_FIXTURES_DIR) / std::string(name);
}

sim::GamePtr load_garage(std::string_view text) {
  sim::GarageLoad load = sim::load_garage_text(text, "garage.json");
  EXPECT_EQ(load.error, "") << text;
  return std::move(load.game);
}

sim::GamePtr load_fixture(std::string_view name) {
  sim::GarageLoad load = sim::load_garage_file(fixture_path(name));
  EXPECT_EQ(load.error, "") << name;
  return std::move(load.game);
}

}  // namespace test_support
