// A presets document opened as a garage (a player's presets.json in the development host) serves that
// same document byte for byte, and so does the garage `sim save` writes of it; over every garage the
// project ships or generates. Imports against it equip the copies the document names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "pluginsdk/sim/garage.h"
#include "presets/import_preset.h"
#include "presets/presets_document.h"
#include "support/garage.h"

namespace presets {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string document_of(sim::Game& game) {
  GameWrapper wrapper = sim::game_wrapper(game);
  const http::Response response = presets_document(&wrapper);
  EXPECT_EQ(response.status, 200);
  return response.body;
}

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Every garage the project ships or generates: the fixtures (but the two made to be refused), the
// sample garage and the generator's shapes frozen beside the golden documents.
std::vector<fs::path> every_garage() {
  std::vector<fs::path> garages;
  for (const auto& entry : fs::directory_iterator(test_support::fixture_path(""))) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == ".json" && name != "host_bad_garage.json" &&
        name != "host_line_break_key_garage.json") {
      garages.push_back(entry.path());
    }
  }
  garages.emplace_back(fs::path(LIVERYDOCK_EXAMPLES_DIR) / "garage.json");
  for (const auto& entry : fs::directory_iterator(test_support::fixture_path("documents"))) {
    if (ends_with(entry.path().filename().string(), ".garage.json")) garages.push_back(entry.path());
  }
  return garages;
}

TEST(DocumentAsGarage, EveryGarageRoundTripsByteForByte) {
  const std::vector<fs::path> garages = every_garage();
  EXPECT_GE(garages.size(), 23u);
  for (const fs::path& garage : garages) {
    SCOPED_TRACE(garage.filename().string());
    sim::GarageLoad load = sim::load_garage_file(garage);
    ASSERT_TRUE(load.game) << load.error;
    EXPECT_EQ(load.assumed, "");
    const std::string document = document_of(*load.game);

    sim::GarageLoad opened = sim::load_garage_text(document, "presets.json");
    ASSERT_TRUE(opened.game) << opened.error;
    // A document without presets is read as the garage `{"presets":[]}`: the same empty game.
    if (document != R"({"presets":[]})") {
      EXPECT_EQ(opened.assumed.rfind("presets.json: a presets document of ", 0), 0u) << opened.assumed;
    }
    EXPECT_EQ(document_of(*opened.game), document);

    // What `sim save` writes of it is a garage file that serves the same bytes again.
    sim::GarageLoad saved = sim::load_garage_text(sim::save_garage_text(*opened.game), "saved.json");
    ASSERT_TRUE(saved.game) << saved.error;
    EXPECT_EQ(saved.assumed, "");
    EXPECT_EQ(document_of(*saved.game), document);
  }
}

// The preset text of a document's preset, by the recipe of docs/api.md ("From a preset to an import
// text"); the presets here have plain names and in-range numbers.
std::string import_text(const json& preset) {
  std::string text = "name " + preset["name"].get<std::string>() + "\n";
  for (int team = 0; team < 2; ++team) {
    const json& loadout = preset["teams"][static_cast<std::size_t>(team)];
    if (loadout.is_null()) continue;
    text += "color " + std::to_string(team) + " " + loadout["primary"].dump() + " " +
            loadout["accent"].dump() + "\n";
  }
  for (int team = 0; team < 2; ++team) {
    const json& loadout = preset["teams"][static_cast<std::size_t>(team)];
    if (loadout.is_null()) continue;
    for (const json& item : loadout["items"]) {
      text += "item " + std::to_string(team) + " " + item["slot"].dump() + " " + item["product"].dump() +
              " " + item["paint"].dump() + " " + item["team"].dump() + " " + item["edition"].dump() + "\n";
    }
  }
  return text;
}

// Each preset of a player's document, imported back into the game opened from that document, is
// equipped whole: the new preset (at the top, equipped) holds the same items, copies and colours.
TEST(DocumentAsGarage, ImportOfAPresetFromTheDocumentEquipsTheSameCopies) {
  // Garages whose numbers all fit the preset text (export_attributes.json holds an edition of -1).
  const char* const garages[] = {"host_garage.json", "import_garage.json", "browser_full_garage.json",
                                 "documents/generated_regular.garage.json"};
  int imported_presets = 0;
  for (const char* name : garages) {
    SCOPED_TRACE(name);
    sim::GamePtr source = test_support::load_fixture(name);
    ASSERT_TRUE(source);
    const std::string document = document_of(*source);
    const json presets = json::parse(document)["presets"];
    for (const json& preset : presets) {
      SCOPED_TRACE(preset["name"].get<std::string>());
      // A text needs an item: presets without any are left out.
      const json& teams = preset["teams"];
      const auto has_items = [](const json& team) { return !team.is_null() && !team["items"].empty(); };
      if (!has_items(teams[0]) && !has_items(teams[1])) continue;
      sim::GamePtr game = test_support::load_garage(document);
      ASSERT_TRUE(game);
      GameWrapper wrapper = sim::game_wrapper(*game);
      const http::Response report = import_preset(&wrapper, import_text(preset));
      ASSERT_EQ(report.status, 200) << report.body;
      ++imported_presets;
      // Kept in a name: a range-for over a member of a temporary would outlive the temporary.
      const json answer = json::parse(report.body);
      for (const json& item : answer["items"]) EXPECT_EQ(item["result"], "equipped") << item;

      const json imported = json::parse(document_of(*game))["presets"][0];
      EXPECT_EQ(imported["equipped"], true);
      // The finishes and the rest of the paint block are not sent (the new preset keeps the game's
      // own); the colour ids and every item, with its copy's instance id, are the source's.
      for (std::size_t team = 0; team < 2; ++team) {
        if (teams[team].is_null()) continue;  // the new preset's team holds the slot defaults
        for (const char* key : {"items", "primary", "accent"}) {
          EXPECT_EQ(imported["teams"][team][key], teams[team][key]) << "team " << team << " " << key;
        }
      }
    }
  }
  EXPECT_GE(imported_presets, 3);
}

}  // namespace

}  // namespace presets
