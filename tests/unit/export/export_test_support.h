// Shared by the export tests: loading a garage fixture into a simulated game, and checking that a
// written document is valid JSON by an independent parser.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "pluginsdk/sim/garage.h"

namespace export_test {

// The game of tests/fixtures/<name>; empty (with a test failure naming the error) when refused.
inline sim::GamePtr load_fixture(const char* name) {
  sim::GarageLoad load = sim::load_garage_file(std::filesystem::path(LIVERYDOCK_FIXTURES_DIR) / name);
  EXPECT_EQ(load.error, "") << name;
  return std::move(load.game);
}

inline sim::GamePtr load_text(std::string_view garage) {
  sim::GarageLoad load = sim::load_garage_text(garage, "inline garage");
  EXPECT_EQ(load.error, "") << garage;
  return std::move(load.game);
}

inline bool is_valid_json(const std::string& text) { return nlohmann::json::accept(text); }

}  // namespace export_test
