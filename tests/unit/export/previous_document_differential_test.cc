// The presets document, now read into a snapshot on the game thread and written elsewhere, gives the
// same bytes as the previous builder that wrote it straight from the game: over every garage fixture
// and over generated garages with null entries, copies without attributes, repeated instance ids,
// stray ids, empty slots and short instance lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "garage_generator.h"
#include "pluginsdk/sim/game_control.h"
#include "pluginsdk/sim/garage.h"
#include "presets/presets_document.h"
#include "presets/presets_snapshot.h"
#include "support/garage.h"
#include "support/previous_document/previous_presets_document.h"

namespace presets {

namespace {

// Compares the previous builder's answer with the snapshot's, status and body byte for byte.
void expect_same_document(sim::Game& game) {
  GameWrapper wrapper = sim::game_wrapper(game);
  const http::Response previous = previous_presets_document(&wrapper);
  const http::Response current = presets_document(&wrapper);
  EXPECT_EQ(current.status, previous.status);
  // Compared as whole strings: a mismatch prints both, and equal sizes alone would hide reordering.
  EXPECT_EQ(current.body, previous.body);
  const std::optional<PresetsSnapshot> snapshot = read_presets_snapshot(&wrapper);
  ASSERT_EQ(snapshot.has_value(), previous.status == 200);
  if (snapshot) {
    EXPECT_EQ(presets_document_from(*snapshot).body, previous.body);
  }
}

TEST(PreviousDocumentDifferential, EveryGarageFixture) {
  int garages = 0;
  for (const auto& entry : std::filesystem::directory_iterator(test_support::fixture_path(""))) {
    if (entry.path().extension() != ".json") continue;
    SCOPED_TRACE(entry.path().filename().string());
    sim::GarageLoad load = sim::load_garage_file(entry.path());
    if (!load.game) {
      // Only the fixtures made to be refused are not garages.
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "host_bad_garage.json" || name == "host_line_break_key_garage.json") << load.error;
      continue;
    }
    ++garages;
    expect_same_document(*load.game);
    // The answers while the game has not loaded the inventory, or the saved presets.
    sim::set_inventory_available(*load.game, false);
    expect_same_document(*load.game);
    sim::set_inventory_available(*load.game, true);
    sim::set_presets_available(*load.game, false);
    expect_same_document(*load.game);
  }
  EXPECT_GE(garages, 8);
}

struct GeneratedCase {
  const char* name;
  GarageShape shape;  // the seed is replaced by each of the seeds below
};

TEST(PreviousDocumentDifferential, GeneratedGarages) {
  const GeneratedCase cases[] = {
      {"empty", {0, 0, 0, 0, 0}},
      {"presets without owned copies", {0, 0, 5, 4, 0}},
      {"slots without presets", {0, 20, 0, 8, 2}},
      {"few slots, no finish slots", {0, 30, 6, 5, 3}},
      {"regular", {0, 200, 25, 20, 3}},
      {"copies without attributes", {0, 100, 10, 20, 0}},
      {"some nulls and strays", {0, 150, 20, 20, 3, 15, 15}},
      {"many nulls and strays", {0, 120, 30, 13, 5, 50, 50}},
      {"almost everything null", {0, 60, 12, 20, 2, 90, 10}},
      {"almost everything stray", {0, 60, 12, 20, 4, 5, 90}},
      {"many attributes", {0, 80, 8, 20, 12, 10, 10}},
  };
  for (const GeneratedCase& c : cases) {
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
      GarageShape shape = c.shape;
      shape.seed = seed;
      SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
      const sim::GamePtr game = test_support::load_garage(make_garage_json(shape));
      ASSERT_TRUE(game);
      expect_same_document(*game);
    }
  }
}

}  // namespace

}  // namespace presets
