/*
 * Runs whole imports against a simulated game and checks two things: the HTTP answer and the
 * garage the game saves afterwards. A test loads a garage from JSON, may change the game's
 * switches, passes text lines to import_preset and reads the game back as JSON. The report alone
 * would not do, since it says what the import believes happened, while the saved garage shows what
 * the game holds. Imports change the game they run on, so a new game is loaded for every table
 * row.
 */
#include "presets/import_preset.h"

#include <gtest/gtest.h>

#include <string>

#include "import_test_support.h"
#include "pluginsdk/sim/game_control.h"

namespace presets {

namespace {

using import_test::fixture_json;
using import_test::load_game;
using import_test::saved;
using nlohmann::json;

// The wrapper is made for this one call, but what the import does stays in the game, which the
// caller still owns and can save afterwards.
http::Response run_import(sim::Game& game, std::string body) {
  GameWrapper wrapper = sim::game_wrapper(game);
  return import_preset(&wrapper, std::move(body));
}

// What the saved garage shows in one slot of one team of a preset: "product@instance".
std::string slot_content(const json& preset, std::size_t team, std::size_t slot) {
  // The team must have a loadout here: looking up a key in a null team would make the JSON library
  // throw. Tests with a null team check is_null() instead.
  const json& loadout = preset["teams"][team];
  const json& products = loadout["products"];
  const json& instances = loadout["instances"];
  const std::string product = slot < products.size() ? std::to_string(products[slot].get<int>()) : "none";
  const std::string instance =
      slot < instances.size() ? instances[slot].get<std::string>() : std::string("0:0");
  return product + "@" + instance;
}

// Fits bodies that start with "name T" and have no color line, which is why the name and the
// "none" for colors are fixed.
std::string report_of(const std::string& entries) {
  return R"({"name":"T","colors":"none","items":[)" + entries + "]}";
}

// One import and its outcome. The slot to look in is kept apart from the one in the item line,
// because a line may say -1 and leave the place to the game: product 700 sent with -1 is looked
// for in slot 1.
struct ItemCase {
  const char* name;
  std::string items;    // item lines after "name T"
  std::string entries;  // the report's items, between the brackets
  std::size_t team;     // where to look in the new preset afterwards
  std::size_t slot;
  const char* holds;  // slot_content() there
};

// The garage (tests/fixtures/import_garage.json): product 700 (slot 1) owned with paint 2 (0:a1),
// paint 7 (0:a2) and paint 7 + team edition 3 (0:a3); 4524 and 4600 (slot 2) owned only as special
// edition 4 (0:b1, 0:b2), 4524 also unlocked; 900 (slot 2) only unlocked; 1100 (slot 5) owned with
// paint 6 (0:c1) and unlocked; 1200 owned but in no catalogue slot; slot 3 defaults to 5; slot 4 is
// not in the slot list.
TEST(ImportPreset, ReportsEachItemsFateAsTheGameHoldsIt) {
  // Copies are matched on paint, team edition and special edition together. For product 700, paint
  // 7 without a team edition gives 0:a2 and not 0:a3; paint 9 matches no copy, so the earliest,
  // 0:a1, is used and reported as other_paint. Results describe the end state: when 3000 is put in
  // slot 3 and the slot is then cleared, the first line reads refused because the slot now holds
  // the default 5, and the cleared line names that 5.
  const ItemCase cases[] = {
      {"owned copy with the same paint", "item 0 1 700 7 0 0",
       R"({"team":0,"slot":1,"product":700,"result":"equipped"})", 0, 1, "700@0:a2"},
      {"owned copy with another paint, earliest", "item 0 1 700 9 0 0",
       R"({"team":0,"slot":1,"product":700,"result":"other_paint"})", 0, 1, "700@0:a1"},
      {"owned copy with paint and team edition", "item 0 1 700 7 3 0",
       R"({"team":0,"slot":1,"product":700,"result":"equipped"})", 0, 1, "700@0:a3"},
      {"special edition copy ignored, unlocked product used", "item 0 2 4524 0 0 0",
       R"({"team":0,"slot":2,"product":4524,"result":"equipped"})", 0, 2, "4524@0:0"},
      {"special edition copy ignored, not unlocked", "item 0 2 4600 0 0 0",
       R"({"team":0,"slot":2,"product":4600,"result":"not_owned"})", 0, 2, "0@0:0"},
      {"special edition asked for", "item 0 2 4600 0 0 4",
       R"({"team":0,"slot":2,"product":4600,"result":"equipped"})", 0, 2, "4600@0:b2"},
      {"only unlocked, plain", "item 1 2 900 0 0 0",
       R"({"team":1,"slot":2,"product":900,"result":"equipped"})", 1, 2, "900@0:0"},
      {"only unlocked, painted", "item 1 2 900 3 0 0",
       R"({"team":1,"slot":2,"product":900,"result":"other_paint"})", 1, 2, "900@0:0"},
      {"only unlocked, no slot", "item 1 -1 900 0 0 0",
       R"({"team":1,"slot":-1,"product":900,"result":"not_owned"})", 1, 2, "0@0:0"},
      {"only unlocked, special edition", "item 1 2 900 0 0 1",
       R"({"team":1,"slot":2,"product":900,"result":"not_owned"})", 1, 2, "0@0:0"},
      {"plain request prefers unlocked over painted copy", "item 0 5 1100 0 0 0",
       R"({"team":0,"slot":5,"product":1100,"result":"equipped"})", 0, 5, "1100@0:0"},
      {"painted request takes the painted copy", "item 0 5 1100 6 0 0",
       R"({"team":0,"slot":5,"product":1100,"result":"equipped"})", 0, 5, "1100@0:c1"},
      {"no slot: the game places the copy", "item 1 -1 700 2 0 0",
       R"({"team":1,"slot":-1,"product":700,"result":"equipped"})", 1, 1, "700@0:a1"},
      {"clearing puts the default back; the item it replaced is refused",
       "item 0 3 3000 0 0 0\nitem 0 3 0 0 0 0",
       R"({"team":0,"slot":3,"product":3000,"result":"refused"},)"
       R"({"team":0,"slot":3,"product":5,"result":"cleared"})",
       0, 3, "5@0:0"},
      {"clearing a slot without a listed default empties it", "item 0 4 4400 0 0 0\nitem 0 4 0 0 0 0",
       R"({"team":0,"slot":4,"product":4400,"result":"refused"},)"
       R"({"team":0,"slot":4,"product":0,"result":"cleared"})",
       0, 4, "0@0:0"},
      {"clearing beyond the loadout passes", "item 1 40 0 0 0 0",
       R"({"team":1,"slot":40,"product":0,"result":"cleared"})", 1, 40, "none@0:0"},
      {"game refuses a product outside its catalogue slot", "item 0 0 900 0 0 0",
       R"({"team":0,"slot":0,"product":900,"result":"refused"})", 0, 0, "23@0:0"},
      {"game refuses a slot beyond the loadout", "item 0 9 700 7 0 0",
       R"({"team":0,"slot":9,"product":700,"result":"refused"})", 0, 9, "none@0:0"},
      {"game cannot place a copy without a catalogue slot", "item 0 -1 1200 0 0 0",
       R"({"team":0,"slot":-1,"product":1200,"result":"refused"})", 0, 1, "0@0:0"},
      {"neither owned nor unlocked", "item 1 0 31337 0 0 0",
       R"({"team":1,"slot":0,"product":31337,"result":"not_owned"})", 1, 0, "23@0:0"},
  };
  const json garage = fixture_json("import_garage.json");
  for (const ItemCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh game for each row, since the import before it added a preset and would shift the
    // count and order checked below.
    const sim::GamePtr game = load_game(garage);
    ASSERT_TRUE(game);
    const http::Response response = run_import(*game, "name T\n" + c.items + "\n");
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, report_of(c.entries));
    const json after = saved(*game);
    // The garage's three presets and the new one. Stopping here on a wrong count keeps the next
    // line from indexing a missing preset; the new one is at index 0 because an import moves it to
    // the top.
    ASSERT_EQ(after["presets"].size(), 4u);
    EXPECT_EQ(slot_content(after["presets"][0], c.team, c.slot), c.holds);
  }
}

TEST(ImportPreset, NamesColorsMovesToTheTopAndEquips) {
  const sim::GamePtr game = load_game(fixture_json("import_garage.json"));
  ASSERT_TRUE(game);
  // The text mixes what the reader has to accept: an empty first line, CRLF line ends, blanks
  // around the name, quotes inside it and a last line without a line end.
  const http::Response response = run_import(*game,
                                             "\r\nname   Night \"run\"\t \r\n"
                                             "color 1 12 35\r\n"
                                             "item 0 0 23 0 0 0\r\n"
                                             "item 0 4 0 0 0 0\r\n"
                                             "item 1 -1 700 9 0 0");
  EXPECT_EQ(response.status, 200);
  // The name comes back trimmed and escaped. The last item keeps the -1 it was sent with, although
  // the copy went to slot 1, as the end of this test checks.
  EXPECT_EQ(response.body, R"({"name":"Night \"run\"","colors":"set","items":[)"
                           R"({"team":0,"slot":0,"product":23,"result":"equipped"},)"
                           R"({"team":0,"slot":4,"product":0,"result":"cleared"},)"
                           R"({"team":1,"slot":-1,"product":700,"result":"other_paint"}]})");

  const json after = saved(*game);
  ASSERT_EQ(after["presets"].size(), 4u);
  std::string order;
  for (const json& preset : after["presets"]) order += preset["name"].get<std::string>() + "|";
  EXPECT_EQ(order, "Night \"run\"|First|Second|Third|");  // three swaps, the others keep their order
  // The equipped index must point at the new preset's final place, not at the place where it was
  // added.
  EXPECT_EQ(after["equipped"], 0);
  const json& teams = after["presets"][0]["teams"];
  EXPECT_EQ(teams[1]["primary"], 12);
  EXPECT_EQ(teams[1]["accent"], 35);
  EXPECT_EQ(teams[0]["primary"], 0);  // team 0 had no color line
  EXPECT_EQ(slot_content(after["presets"][0], 1, 1), "700@0:a1");
}

// A game that adds presets without a loadout for team 1: that team's colors cannot be written and
// what was equipped there is not held, while team 0 goes on as asked.
TEST(ImportPreset, TeamWithoutALoadoutSkipsItsColorsAndRefusesItsItems) {
  const sim::GamePtr game = load_game(fixture_json("import_garage.json"));
  ASSERT_TRUE(game);
  // Must be set before the import, as it affects the presets the game adds from then on.
  sim::set_new_presets_without_team(*game, 1);
  const http::Response response = run_import(*game,
                                             "name T\n"
                                             "color 0 12 35\n"
                                             "color 1 3 4\n"
                                             "item 0 1 700 7 0 0\n"
                                             "item 1 0 23 0 0 0\n"
                                             "item 1 3 0 0 0 0\n"
                                             "item 1 0 31337 0 0 0\n");
  EXPECT_EQ(response.status, 200);
  // One team whose colors could not be written makes the word for the whole report "skipped", even
  // though team 0 got its colors. Clearing slot 3 still names the default 5 but is refused, as
  // nothing holds it; product 31337 stays not_owned, so a missing loadout does not hide that there
  // was no copy to equip.
  EXPECT_EQ(response.body, R"({"name":"T","colors":"skipped","items":[)"
                           R"({"team":0,"slot":1,"product":700,"result":"equipped"},)"
                           R"({"team":1,"slot":0,"product":23,"result":"refused"},)"
                           R"({"team":1,"slot":3,"product":5,"result":"refused"},)"
                           R"({"team":1,"slot":0,"product":31337,"result":"not_owned"}]})");

  const json after = saved(*game);
  ASSERT_EQ(after["presets"].size(), 4u);
  const json& teams = after["presets"][0]["teams"];
  EXPECT_EQ(teams[0]["primary"], 12);  // the team with a loadout still got its colors
  EXPECT_EQ(teams[0]["accent"], 35);
  EXPECT_TRUE(teams[1].is_null());
  EXPECT_EQ(after["equipped"], 0);
}

// The new preset is added at the end and climbs by swapping with the one above it, so its final
// index is the old preset count less the swaps made.
TEST(ImportPreset, MovingStopsAtANullPresetAndAfter500Swaps) {
  struct Case {
    const char* name;
    int presets;         // named P0, P1, ...
    int null_at;         // index of a null preset, or -1
    int expected_index;  // where the new preset ends, equipped
  };
  // With three presets it starts at index 3, swaps with P2 and stops at 2 below the null at 1.
  // With 600 it starts at 600 and ends at 100 after 500 swaps; with 500 the same number of swaps
  // just reaches 0.
  const Case cases[] = {
      {"null preset above stops the climb", 3, 1, 2},
      {"600 presets: 500 swaps", 600, -1, 100},
      {"exactly 500 places down reaches the top", 500, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json garage = fixture_json("import_garage.json");
    garage["presets"] = json::array();
    for (int i = 0; i < c.presets; ++i) {
      if (i == c.null_at) {
        garage["presets"].push_back(nullptr);
      } else {
        // The outer braces become an object because each pair in them starts with a string; the
        // pair of nulls does not, so it stays an array of two teams without loadouts.
        garage["presets"].push_back({{"name", "P" + std::to_string(i)}, {"teams", {nullptr, nullptr}}});
      }
    }
    garage["equipped"] = 0;
    // Leaves room for exactly one more preset; a lower limit would end the import with 409 before
    // any move.
    garage["preset_limit"] = c.presets + 1;
    const sim::GamePtr game = load_game(garage);
    ASSERT_TRUE(game);
    ASSERT_EQ(run_import(*game, "name New\nitem 0 0 23 0 0 0\n").status, 200);

    const json after = saved(*game);
    ASSERT_EQ(after["presets"].size(), static_cast<std::size_t>(c.presets + 1));
    const auto at = static_cast<std::size_t>(c.expected_index);
    EXPECT_EQ(after["presets"][at]["name"], "New");
    // The equipped index has to follow the preset even when it stops short of the top.
    EXPECT_EQ(after["equipped"], c.expected_index);
    // The presets it passed moved down one place each; the last one is the one it passed first.
    EXPECT_EQ(after["presets"].back()["name"], "P" + std::to_string(c.presets - 1));
  }
}

// Each refusal must come before anything is changed, or leave nothing behind, so the saved text is
// compared whole.
TEST(ImportPreset, RefusalsLeaveTheGameAsItWas) {
  enum class Switch { none, inventory_off, presets_off };
  struct Case {
    const char* name;
    Switch off;
    int preset_limit;
    std::string body;
    int status;
    const char* answer;
  };
  const std::string text = "name T\nitem 0 0 23 0 0 0\n";
  const char* not_loaded = R"({"error":"The game hasn't loaded your presets yet."})";
  // The first body fails because it clears (product 0) without saying which slot (-1). The last
  // row sets the limit to 3, the number of presets the garage already has, so the game cannot add
  // one; 10 leaves room in the other rows.
  const Case cases[] = {
      {"unreadable text", Switch::none, 10, "name T\nitem 0 -1 0 0 0 0\n", 400,
       R"({"error":"The site's preset couldn't be read."})"},
      {"no inventory", Switch::inventory_off, 10, text, 503, not_loaded},
      {"no saved presets", Switch::presets_off, 10, text, 503, not_loaded},
      {"preset list full", Switch::none, 3, text, 409,
       R"({"error":"The game didn't add a preset. Is your preset list full?"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json garage = fixture_json("import_garage.json");
    garage["preset_limit"] = c.preset_limit;
    const sim::GamePtr game = load_game(garage);
    ASSERT_TRUE(game);
    if (c.off == Switch::inventory_off) sim::set_inventory_available(*game, false);
    if (c.off == Switch::presets_off) sim::set_presets_available(*game, false);
    // Taken after the switches are set, so that turning the inventory or the presets off does not
    // itself count as a change made by the import.
    const std::string before = sim::save_garage_text(*game);

    const http::Response response = run_import(*game, c.body);
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(response.body, c.answer);
    EXPECT_EQ(sim::save_garage_text(*game), before);
  }
}

}  // namespace

}  // namespace presets
