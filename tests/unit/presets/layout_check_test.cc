/*
 * Runs the layout check against a simulated game and compares its report word for word. A garage
 * written as JSON is loaded into the game, changed where a case asks for it, and passed to
 * check_lines, which first gathers facts and then turns them into lines. A full report has four
 * lines: paint block, preset addresses, item ids and a verdict drawn from the other three. The
 * address comparison is also tested alone on plain numbers, and the line writer on facts filled in
 * by hand.
 */
#include "presets/layout_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "import_test_support.h"
#include "pluginsdk/sim/game_control.h"
#include "pluginsdk/sim/garage.h"

namespace presets {

namespace {

// Three loadouts; three item ids that name owned copies, each in the slot of its copy's product.
const char* const kGarage = R"({
  "products": {"23": 0, "30": 1, "4524": 2},
  "owned": [{"product": 4524, "instance": "0:3c"}, {"product": 23, "instance": "0:1a2b"}],
  "presets": [
    {"name": "Night run", "teams": [
      {"products": [23, 0, 4524], "instances": ["0:1a2b", "0:0", "0:3c"], "primary": 12, "accent": 35},
      {"products": [23], "primary": 1, "accent_finish": 270}]},
    null,
    {"name": "Day trip", "teams": [null, {"products": [0, 30, 4524], "instances": ["0:0", "0:77", "0:3c"]}]}
  ],
  "equipped": 2
})";

// The 3 are the two teams of "Night run" and the second team of "Day trip". The null preset and
// the null team have no loadout and are not counted.
const std::string kPaintAgrees =
    "Liverydock check: paint block: 3 of 3 loadouts agree with the game's color getters";
// Two presets, though the JSON list has three entries: the null one is passed over. The equipped
// index 2 does count it, so it means "Day trip".
const std::string kAddressesAgree =
    "Liverydock check: preset addresses: 2 of 2 presets keep an address of their own when read again; the "
    "equipped one is among them";
// The three are 0:1a2b in slot 0 and 0:3c in slot 2 of the first loadout, and 0:3c in slot 2 of
// the last. Neither 0:0 nor 0:77 is in the owned list, so they add nothing to either number.
const std::string kItemIdsAgree =
    "Liverydock check: item ids: 3 of 3 ids of copies you own sit in their item's slot";
const std::string kPassed =
    "Liverydock check: passed: the game is laid out as this version of Liverydock expects.";
// A failing verdict is this start, then the consequence of the disagreement, then kFailedEnd. The
// start ends in a colon and a space and the end begins with a full stop, so the consequence
// between them carries no punctuation of its own at either end.
const std::string kFailedStart =
    "Liverydock check: FAILED: the game is no longer laid out as this version of Liverydock expects: ";
const std::string kFailedEnd =
    ". Please report it with these lines (Liverydock's README: \"What to put in a bug report\").";
const std::string kPaintConsequence =
    "imports will not set colors, and paint_raw in the presets the site reads is not the game's paint";
// The verdict when at least one check was skipped and none disagreed. One disagreement is enough
// for the failing verdict instead, as the case "inventory not loaded, block moved" shows.
const std::string kIncomplete =
    "Liverydock check: nothing disagrees, but not everything could be checked (see above).";

// Builds a new wrapper and reads the facts again on each call, so a test can change the game
// between two calls and see the change in the second report.
std::vector<std::string> check_lines(sim::Game& game) {
  GameWrapper wrapper = sim::game_wrapper(game);
  return layout_check_lines(read_layout_facts(&wrapper));
}

TEST(LayoutCheck, LinesOfTheLiveGame) {
  // One change to the parsed garage, so that a case states only how it differs from kGarage.
  struct Edit {
    const char* pointer;  // JSON pointer into kGarage
    nlohmann::json value;
  };
  struct Case {
    const char* name;
    std::vector<Edit> edits;
    std::vector<std::string> lines;
  };
  // Places count from 1 and include null entries: a fault in JSON entry 2 is reported as "preset
  // 3". The 96 zeros are hex digits for 48 bytes, three paint records of 16 bytes each. In "more
  // ids than slots" the loadout has one product and two ids, and the unit counted changes from ids
  // to loadouts. In "fewer ids than slots" the id 0:3c is dropped from the first loadout, which
  // leaves 2 ids to check instead of 3.
  const Case cases[] = {
      {"sound", {}, {kPaintAgrees, kAddressesAgree, kItemIdsAgree, kPassed}},
      {"paint block moved",
       {{"/paint_block_moved", true}},
       {"Liverydock check: paint block: 3 of 3 loadouts disagree with the game's color getters (first: "
        "preset 1 "
        "\"Night run\", blue)",
        kAddressesAgree, kItemIdsAgree, kFailedStart + kPaintConsequence + kFailedEnd}},
      // The block at byte 144 names team 0 in a team 1 loadout: the import's guard would refuse it too.
      {"one record 0 disagrees",
       {{"/presets/2/teams/1/paint", std::string(96, '0')}},
       {"Liverydock check: paint block: 1 of 3 loadouts disagree with the game's color getters (first: "
        "preset 3 "
        "\"Day trip\", orange)",
        kAddressesAgree, kItemIdsAgree, kFailedStart + kPaintConsequence + kFailedEnd}},
      // Ids shifted one slot up: the copy of 23 sits in slot 1, which holds nothing.
      {"item ids out of line",
       {{"/presets/0/teams/0/instances", nlohmann::json::array({"0:0", "0:1a2b", "0:3c"})}},
       {kPaintAgrees, kAddressesAgree,
        "Liverydock check: item ids: 1 of 3 ids of copies you own sit in another item's slot (first: preset "
        "1 "
        "\"Night run\", blue)",
        kFailedStart + "the site may show items with the wrong paint or edition" + kFailedEnd}},
      {"more ids than slots",
       {{"/presets/0/teams/1/instances", nlohmann::json::array({"0:1a2b", "0:0"})}},
       {kPaintAgrees, kAddressesAgree,
        "Liverydock check: item ids: 1 of 3 loadouts have more ids than slots (first: preset 1 \"Night "
        "run\", "
        "orange)",
        kFailedStart + "the site may show items with the wrong paint or edition" + kFailedEnd}},
      // Shorter id lists are the game's to give: slot 2's id missing is no disagreement.
      {"fewer ids than slots",
       {{"/presets/0/teams/0/instances", nlohmann::json::array({"0:1a2b"})}},
       {kPaintAgrees, kAddressesAgree,
        "Liverydock check: item ids: 2 of 2 ids of copies you own sit in their item's slot", kPassed}},
      {"inventory not loaded",
       {{"/inventory_loaded", false}},
       {kPaintAgrees, kAddressesAgree,
        "Liverydock check: item ids: not checked: the game hasn't loaded your inventory", kIncomplete}},
      {"inventory not loaded, block moved",
       {{"/inventory_loaded", false}, {"/paint_block_moved", true}},
       {"Liverydock check: paint block: 3 of 3 loadouts disagree with the game's color getters (first: "
        "preset 1 "
        "\"Night run\", blue)",
        kAddressesAgree, "Liverydock check: item ids: not checked: the game hasn't loaded your inventory",
        kFailedStart + kPaintConsequence + kFailedEnd}},
      {"presets not loaded",
       {{"/presets_loaded", false}, {"/paint_block_moved", true}},
       {"Liverydock check: paint block: not checked: the game hasn't loaded your presets",
        "Liverydock check: preset addresses: not checked: the game hasn't loaded your presets",
        "Liverydock check: item ids: not checked: the game hasn't loaded your presets", kIncomplete}},
      {"no presets",
       {{"/presets", nlohmann::json::array()}, {"/equipped", nullptr}},
       {"Liverydock check: paint block: not checked: no preset has a loadout",
        "Liverydock check: preset addresses: not checked: you have no saved presets",
        "Liverydock check: item ids: not checked: no loadout names a copy you own", kIncomplete}},
      {"nothing equipped",
       {{"/equipped", nullptr}},
       {kPaintAgrees,
        "Liverydock check: preset addresses: 2 of 2 presets keep an address of their own when read again",
        kItemIdsAgree, kPassed}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Parsed again for each case, so the edits of one case can't leak into the next.
    nlohmann::json garage = nlohmann::json::parse(kGarage);
    // Indexing with a JSON pointer creates a key that isn't there yet. The edits depend on this,
    // because kGarage has no "/paint_block_moved", "/inventory_loaded" or "/presets_loaded".
    for (const Edit& edit : c.edits) garage[nlohmann::json::json_pointer(edit.pointer)] = edit.value;
    const sim::GamePtr game = import_test::load_game(garage);
    ASSERT_TRUE(game);
    // The saved text is taken before the check and compared after it, because the check may only
    // read: it must leave the game as it was even when it reports a fault.
    const std::string before = sim::save_garage_text(*game);
    EXPECT_EQ(check_lines(*game), c.lines);
    EXPECT_EQ(sim::save_garage_text(*game), before) << "the check changed the game";
  }
}

// The layout can move under a running game, as a game update would move it before the next start.
TEST(LayoutCheck, FollowsTheLayoutAsItMovesAndBack) {
  // The same game object is used for both reports, so the second one passes only if nothing of the
  // first failure is kept between calls.
  const sim::GamePtr game = test_support::load_garage(kGarage);
  ASSERT_TRUE(game);
  sim::set_paint_block_moved(*game, true);
  EXPECT_EQ(check_lines(*game).back(), kFailedStart + kPaintConsequence + kFailedEnd);
  sim::set_paint_block_moved(*game, false);
  EXPECT_EQ(check_lines(*game).back(), kPassed);
}

TEST(LayoutCheck, SampleGaragePassesAndFailsOnceTheBlockMoves) {
  sim::GarageLoad load =
      sim::load_garage_file(std::filesystem::path(LIVERYDOCK_EXAMPLES_DIR) / "garage.json");
  ASSERT_TRUE(load.game) << load.error;
  const sim::GamePtr game = std::move(load.game);
  const std::vector<std::string> lines = check_lines(*game);
  // An assertion, not an expectation: the lines are indexed up to 3 below, which would read past
  // the end of a shorter list.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Liverydock check: paint block: 16 of 16 loadouts agree with the game's color getters");
  EXPECT_EQ(lines[3], kPassed);
  // Moving the block turns all 16 agreements into disagreements, and the place reported is the
  // first loadout in list order.
  sim::set_paint_block_moved(*game, true);
  EXPECT_EQ(check_lines(*game)[0],
            "Liverydock check: paint block: 16 of 16 loadouts disagree with the game's color getters (first: "
            "preset 1 \"Night run\", blue)");
}

// The simulated game cannot give a preset two addresses or two presets one, so the comparison is fed
// the addresses directly.
TEST(ComparePresetAddresses, CountsChangedAndSharedAddressesAndFindsTheEquippedOne) {
  struct Case {
    const char* name;
    // Both lists are matched by position: entry i of each is the same preset, read twice. A 0 is a
    // null entry; in the first read it isn't counted as a preset, so {0x10, 0, 0x30} gives 2.
    std::vector<std::uint64_t> first;
    std::vector<std::uint64_t> second;
    // 0 means that nothing is equipped, which leaves both equipped flags false.
    std::uint64_t equipped;
    // The first_ values are positions in the list counted from 0, with null entries included. A 0
    // can therefore mean the first entry or none, and only the count beside it tells which.
    std::int32_t presets, changed, first_changed, shared, first_shared;
    bool equipped_set, equipped_in_list;
  };
  // In "second read shorter" the entries 0x20 and 0x30 have no partner, so 2 changed and the first
  // is at position 1. Sharing counts each preset involved, not pairs: {0x50, 0x20, 0x30, 0x20}
  // gives 2 with the first at 1, and three equal addresses give 3.
  const Case cases[] = {
      {"stable, null entries passed over", {0x10, 0, 0x30}, {0x10, 0, 0x30}, 0x30, 2, 0, 0, 0, 0, true, true},
      {"nothing equipped", {0x10}, {0x10}, 0, 1, 0, 0, 0, 0, false, false},
      {"equipped is none of them", {0x10, 0x20}, {0x10, 0x20}, 0x99, 2, 0, 0, 0, 0, true, false},
      {"one moved", {0x10, 0x20, 0x30}, {0x10, 0x21, 0x30}, 0x10, 3, 1, 1, 0, 0, true, true},
      {"second read shorter", {0x10, 0x20, 0x30}, {0x10}, 0x10, 3, 2, 1, 0, 0, true, true},
      {"second read null", {0x10, 0x20}, {0, 0x20}, 0x20, 2, 1, 0, 0, 0, true, true},
      {"two share, apart",
       {0x50, 0x20, 0x30, 0x20},
       {0x50, 0x20, 0x30, 0x20},
       0x50,
       4,
       0,
       0,
       2,
       1,
       true,
       true},
      {"three share", {0x20, 0x10, 0x20, 0x20}, {0x20, 0x10, 0x20, 0x20}, 0x10, 4, 0, 0, 3, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AddressFacts facts = compare_preset_addresses(c.first, c.second, c.equipped);
    EXPECT_EQ(facts.presets, c.presets);
    EXPECT_EQ(facts.changed, c.changed);
    EXPECT_EQ(facts.first_changed.preset, c.first_changed);  // 0 when none changed
    EXPECT_EQ(facts.shared, c.shared);
    EXPECT_EQ(facts.first_shared.preset, c.first_shared);
    EXPECT_EQ(facts.equipped_set, c.equipped_set);
    EXPECT_EQ(facts.equipped_in_list, c.equipped_in_list);
  }
}

// Starts from finished facts, so address faults can be put into words that the simulated game
// could not bring about.
TEST(LayoutCheckLines, AddressFaultsAreNamedAndTheVerdictSaysTheEquippedPresetMayBeWrong) {
  LayoutFacts facts;
  facts.presets_loaded = true;
  facts.inventory_loaded = true;
  facts.paint.loadouts = 2;
  facts.item_ids = ItemIdFacts{2, 5, 0, 0, CheckPlace{}};
  // 0x10 became 0x11, so 1 of 3 changed, at position 0. The two 0x20 entries make 2 that share,
  // first at position 1. 0x99 is in neither list, so the equipped preset isn't found. The report
  // adds 1 to each position.
  facts.addresses = compare_preset_addresses({0x10, 0x20, 0x20}, {0x11, 0x20, 0x20}, 0x99);
  // The comparison is given only addresses, so the names that the line quotes have to be filled in
  // here.
  facts.addresses.first_changed.name = "Night run";
  facts.addresses.first_shared.name = "Day trip";
  const std::vector<std::string> lines = layout_check_lines(facts);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(
      lines[1],
      "Liverydock check: preset addresses: 1 of 3 presets changed address when read again (first: preset 1 "
      "\"Night run\"); 2 of 3 presets share an address (first: preset 2 \"Day trip\"); the equipped "
      "preset's address is none of the list's");
  // Three address faults still give one consequence in the verdict.
  EXPECT_EQ(lines[3], kFailedStart + "the site may show the wrong preset as equipped" + kFailedEnd);
}

}  // namespace

}  // namespace presets
