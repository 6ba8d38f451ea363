// Shared by the import tests: loading a garage into a simulated game and reading the game back as
// garage JSON, the form the tests compare against.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "pluginsdk/sim/garage.h"

namespace import_test {

// The text of tests/fixtures/<name>, parsed.
inline nlohmann::json fixture_json(const char* name) {
  std::ifstream in(std::filesystem::path(LIVERYDOCK_FIXTURES_DIR) / name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return nlohmann::json::parse(text, nullptr, false);
}

// The game of `garage`; empty (with a test failure naming the error) when refused.
inline sim::GamePtr load_game(const nlohmann::json& garage) {
  sim::GarageLoad load = sim::load_garage_text(garage.dump(), "test garage");
  EXPECT_EQ(load.error, "");
  return std::move(load.game);
}

inline nlohmann::json saved(const sim::Game& game) { return nlohmann::json::parse(sim::save_garage_text(game)); }

}  // namespace import_test
