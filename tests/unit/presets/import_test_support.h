// Shared by the import tests: loading a garage into a simulated game and reading the game back as
// garage JSON, the form the tests compare against.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "pluginsdk/sim/garage.h"
#include "support/garage.h"

namespace import_test {

// The text of tests/fixtures/<name>, parsed.
inline nlohmann::json fixture_json(const char* name) {
  std::ifstream in(test_support::fixture_path(name), std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return nlohmann::json::parse(text, nullptr, false);
}

// The game of `garage`; empty (with a test failure naming the error) when refused.
inline sim::GamePtr load_game(const nlohmann::json& garage) {
  return test_support::load_garage(garage.dump());
}

inline nlohmann::json saved(const sim::Game& game) {
  return nlohmann::json::parse(sim::save_garage_text(game));
}

}  // namespace import_test
