/*
 * Checks the JSON document that lists the game's presets, byte for byte. Each test loads a garage
 * from a fixture or from inline JSON, asks for the document through document_of and compares
 * status and body. Since whole bodies are compared, key order and spacing are part of what is
 * tested. When the inventory or the presets aren't loaded, the answer must be the fixed 503
 * response.
 */
#include <gtest/gtest.h>

#include <string>

#include "export_test_support.h"
#include "pluginsdk/sim/game_control.h"
#include "presets/presets_document.h"
#include "support/garage.h"

namespace presets {

namespace {

using test_support::load_fixture;
using test_support::load_garage;

// Hex text of one 16-byte paint record, two digits a byte. The first byte is the team, so a record
// of team 0 without colors is 32 zeros.
const std::string kBareRecord0 = std::string(32, '0');
// The same for team 1: "01" and 30 zeros, again 32 digits. A paint_raw value is three such
// records: the loadout's own, then team 0's and team 1's.
const std::string kBareRecord1 = "01" + std::string(30, '0');

// Makes the wrapper the document is read through, so that tests only handle the simulated game.
http::Response document_of(sim::Game& game) {
  GameWrapper wrapper = sim::game_wrapper(game);
  return presets_document(&wrapper);
}

// Each item tries one kind of attribute type name, or a mix, and shows which of paint, team and
// edition gets a number from it.
TEST(PresetsDocument, AttributesOfEveryEquippedItem) {
  const sim::GamePtr game = load_fixture("export_attributes.json");
  ASSERT_TRUE(game);
  const http::Response response = document_of(*game);
  EXPECT_EQ(response.status, 200);
  // Slot 7 is missing while 8 and later keep their numbers, so "slot" is the item's position in
  // the loadout and not a running count. Type names are matched by case: "painted" at slot 8 gives
  // paint 0. "TeamEditionUpload" gives no team edition, and a name holding several keywords fills
  // one field: slot 11 gets only a paint, slot 12 only an edition. Repeated types are all listed,
  // though each field has one value.
  EXPECT_EQ(
      response.body,
      R"({"presets":[{"name":"Attributes","equipped":true,"teams":[{"items":[)"
      R"({"slot":0,"product":101,"paint":5,"team":0,"edition":0,"instance":"1:1",)"
      R"("types":["ProductAttribute_Painted_TA"]},)"
      R"({"slot":1,"product":102,"paint":0,"team":3,"edition":0,"instance":"1:2",)"
      R"("types":["ProductAttribute_TeamEdition_TA"]},)"
      R"({"slot":2,"product":103,"paint":0,"team":0,"edition":0,"instance":"1:3",)"
      R"("types":["ProductAttribute_TeamEditionUpload_TA"]},)"
      R"({"slot":3,"product":104,"paint":0,"team":0,"edition":4,"instance":"1:4",)"
      R"("types":["ProductAttribute_SpecialEdition_TA"]},)"
      R"({"slot":4,"product":105,"paint":0,"team":0,"edition":0,"instance":"1:5",)"
      R"("types":["ProductAttribute_SpecialEditionSettings_TA"]},)"
      R"({"slot":5,"product":106,"paint":7,"team":6,"edition":-1,"instance":"1:6",)"
      R"("types":["ProductAttribute_Painted_TA","ProductAttribute_TeamEdition_TA",)"
      R"("ProductAttribute_Painted_TA","ProductAttribute_SpecialEdition_TA","ProductAttribute_TeamEdition_TA"]},)"
      R"({"slot":6,"product":107,"paint":0,"team":0,"edition":0,"instance":"1:7","types":["A","B"]},)"
      R"({"slot":8,"product":108,"paint":0,"team":0,"edition":0,"instance":"1:8",)"
      R"("types":["ProductAttribute_painted_TA"]},)"
      R"({"slot":9,"product":109,"paint":0,"team":0,"edition":0,"instance":"1:9","types":["Odd\"Type\\\u0001"]},)"
      R"({"slot":10,"product":110,"paint":0,"team":0,"edition":0,"instance":"1:a","types":[]},)"
      R"({"slot":11,"product":111,"paint":11,"team":0,"edition":0,"instance":"1:b",)"
      R"("types":["Painted_TeamEdition_SpecialEdition"]},)"
      R"({"slot":12,"product":112,"paint":0,"team":0,"edition":12,"instance":"1:c",)"
      R"("types":["TeamEditionUpload_SpecialEdition"]},)"
      R"({"slot":13,"product":113,"paint":0,"team":0,"edition":2,"instance":"2:1",)"
      R"("types":["ProductAttribute_SpecialEdition_TA"]},)"
      R"({"slot":14,"product":114,"paint":0,"team":0,"edition":0,"instance":"ff:0","types":[]}],)"
      R"("primary":0,"accent":0,"primary_finish":0,"accent_finish":112,"paint_raw":")" +
          kBareRecord0 + kBareRecord0 + kBareRecord1 + R"("},null]}]})");
  // Equality alone would also accept a body that is wrong in the same way as the expected text, so
  // the JSON syntax is checked separately.
  EXPECT_TRUE(export_test::is_valid_json(response.body));
}

TEST(PresetsDocument, SkipsNullPresetsMarksTheEquippedOneAndEscapesNames) {
  const sim::GamePtr game = load_fixture("export_presets.json");
  ASSERT_TRUE(game);
  const http::Response response = document_of(*game);
  EXPECT_EQ(response.status, 200);
  // The null team stays in "teams" as null, so the position still tells the team, whereas null
  // presets are dropped. The first paint_raw starts with 010102: team 1, primary 1, accent 2. Its
  // third record repeats this, being team 1's own, and the middle one is team 0's. An item with
  // instance 0:0 is still listed.
  EXPECT_EQ(response.body,
            "{\"presets\":[{\"name\":\"Say \\\"hi\\\" \\\\ a/b\\u000a\\u0009\\u0000\\u001f\x7f \xc3\xa9 "
            "\xe2\x9c\x93\","
            R"("equipped":false,"teams":[null,{"items":[)"
            R"({"slot":0,"product":23,"paint":5,"team":0,"edition":0,"instance":"0:1a2b",)"
            R"("types":["ProductAttribute_Painted_TA"]}],)"
            R"("primary":1,"accent":2,"primary_finish":0,"accent_finish":0,"paint_raw":")"
            "01010200000000000000000000000000" +
                kBareRecord0 + "01010200000000000000000000000000" +
                R"("}]},{"name":"Equipped","equipped":true,"teams":[{"items":[)"
                R"({"slot":1,"product":23,"paint":0,"team":0,"edition":0,"instance":"0:0","types":[]}],)"
                R"("primary":0,"accent":0,"primary_finish":0,"accent_finish":0,"paint_raw":")" +
                kBareRecord0 + kBareRecord0 + kBareRecord1 +
                R"("},null]},{"name":"A","equipped":false,"teams":[null,null]}]})");
  EXPECT_TRUE(export_test::is_valid_json(response.body));
}

TEST(PresetsDocument, SmallGarages) {
  struct Case {
    const char* name;
    const char* garage;
    const char* body;
  };
  // With no equipped preset, "equipped" must be false for each one, even where the teams have no
  // game objects and there is little to tell presets apart by.
  const Case cases[] = {
      {"no presets", "{}", R"({"presets":[]})"},
      {"only null presets", R"({"presets": [null, null]})", R"({"presets":[]})"},
      {"equipped preset whose teams have no game objects",
       R"({"presets": [{"name": "A", "teams": [null, null]}], "equipped": 0})",
       R"({"presets":[{"name":"A","equipped":true,"teams":[null,null]}]})"},
      {"nothing equipped matches no preset",
       R"({"presets": [{"name": "A", "teams": [null, null]}, {"name": "B", "teams": [null, null]}]})",
       R"({"presets":[{"name":"A","equipped":false,"teams":[null,null]},)"
       R"({"name":"B","equipped":false,"teams":[null,null]}]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const sim::GamePtr game = load_garage(c.garage);
    ASSERT_TRUE(game);
    const http::Response response = document_of(*game);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, c.body);
    EXPECT_TRUE(export_test::is_valid_json(response.body));
  }
}

// One missing part is enough for the 503, whichever it is. The fixture does hold presets, so the
// answer depends on the two switches alone.
TEST(PresetsDocument, AnswersNotLoadedWhileInventoryOrPresetsAreMissing) {
  struct Case {
    const char* name;
    bool inventory, presets;
  };
  const Case cases[] = {
      {"inventory missing", false, true},
      {"presets missing", true, false},
      {"both missing", false, false},
  };
  // The constant is checked against literal values first; otherwise the comparison with its body
  // in the loop would prove nothing about the text a client gets.
  EXPECT_EQ(presets_not_loaded.status, 503);
  EXPECT_EQ(presets_not_loaded.body, R"({"error":"The game hasn't loaded your presets yet."})");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new game for each case, so the switches set for one don't carry over to the next.
    const sim::GamePtr game = load_fixture("export_presets.json");
    ASSERT_TRUE(game);
    sim::set_inventory_available(*game, c.inventory);
    sim::set_presets_available(*game, c.presets);
    const http::Response response = document_of(*game);
    EXPECT_EQ(response.status, 503);
    EXPECT_EQ(response.body, presets_not_loaded.body);
    EXPECT_TRUE(export_test::is_valid_json(response.body));
  }
}

}  // namespace

}  // namespace presets
