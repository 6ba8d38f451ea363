// The presets document matches, byte for byte, the documents frozen in tests/fixtures/documents from the
// single-pass builder the plugin used before the snapshot: over every garage fixture and over
// generated garages with null entries, copies without attributes, repeated instance ids, stray ids,
// empty slots, short instance lists and few presets among many copies. The answers while the game has
// not loaded the inventory or the presets are the 503 of every such garage.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "pluginsdk/sim/game_control.h"
#include "pluginsdk/sim/garage.h"
#include "presets/presets_document.h"
#include "presets/presets_document_from.h"
#include "presets/read_presets_snapshot.h"
#include "support/garage.h"

namespace presets {

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Both ways the plugin writes the document (the route's one call, and snapshot then text) give the
// frozen bytes; with the inventory or the presets missing, both answer 503.
void expect_golden(sim::Game& game, const fs::path& golden) {
  ASSERT_TRUE(fs::is_regular_file(golden)) << golden;
  const std::string expected = read_file(golden);
  GameWrapper wrapper = sim::game_wrapper(game);
  const http::Response response = presets_document(&wrapper);
  EXPECT_EQ(response.status, 200);
  // Compared as whole strings: a mismatch prints both, and equal sizes alone would hide reordering.
  EXPECT_EQ(response.body, expected);
  const std::optional<PresetsSnapshot> snapshot = read_presets_snapshot(&wrapper);
  ASSERT_TRUE(snapshot.has_value());
  EXPECT_EQ(presets_document_from(*snapshot).body, expected);

  sim::set_inventory_available(game, false);
  EXPECT_EQ(presets_document(&wrapper).status, 503);
  sim::set_inventory_available(game, true);
  sim::set_presets_available(game, false);
  EXPECT_EQ(presets_document(&wrapper).status, 503);
  EXPECT_FALSE(read_presets_snapshot(&wrapper).has_value());
  sim::set_presets_available(game, true);
}

TEST(GoldenDocuments, EveryGarageFixture) {
  int garages = 0;
  for (const auto& entry : fs::directory_iterator(test_support::fixture_path(""))) {
    if (entry.path().extension() != ".json") continue;
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    sim::GarageLoad load = sim::load_garage_file(entry.path());
    if (!load.game) {
      // Only the fixtures made to be refused are not garages.
      EXPECT_TRUE(name == "host_bad_garage.json" || name == "host_line_break_key_garage.json") << load.error;
      continue;
    }
    ++garages;
    expect_golden(*load.game,
                  test_support::fixture_path("documents") / (entry.path().stem().string() + ".presets.json"));
  }
  EXPECT_GE(garages, 8);
}

TEST(GoldenDocuments, GeneratedGarages) {
  int garages = 0;
  for (const auto& entry : fs::directory_iterator(test_support::fixture_path("documents"))) {
    const std::string name = entry.path().filename().string();
    const std::string suffix = ".garage.json";
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    SCOPED_TRACE(name);
    sim::GarageLoad load = sim::load_garage_file(entry.path());
    ASSERT_TRUE(load.game) << load.error;
    ++garages;
    expect_golden(*load.game, entry.path().parent_path() /
                                  (name.substr(0, name.size() - suffix.size()) + ".presets.json"));
  }
  EXPECT_EQ(garages, 14);
}

}  // namespace

}  // namespace presets
