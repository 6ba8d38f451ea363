#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "export_test_support.h"
#include "pluginsdk/array_wrapper.h"
#include "pluginsdk/loadout_wrappers.h"
#include "presets/item_attributes.h"
#include "support/garage.h"
#include "support/previous_document/loadout_json.h"

namespace presets {

namespace {

using test_support::load_fixture;

// Paint records of 16 bytes as 32 hex digits: team number, primary, accent, five unused bytes, then the
// primary and accent finish ids little-endian.
const std::string kBareTeam0 = std::string(32, '0');
const std::string kBareTeam1 = "01" + std::string(30, '0');
const std::string kDefaultTeam0Paint = kBareTeam0 + kBareTeam0 + kBareTeam1;
const std::string kFinishes270And271 = "00000000000000000e0100000f010000";

TEST(LoadoutJson, WritesItemsColorsFinishesAndPaintBlock) {
  struct Case {
    const char* name;
    int preset;
    int team;
    std::string expected;
  };
  const Case cases[] = {
      {"empty product array", 0, 0,
       R"({"items":[],"primary":12,"accent":35,"primary_finish":270,"accent_finish":271,"paint_raw":")"
       "000c2300000000000e0100000f010000000c2300000000000e0100000f010000" +
           kBareTeam1 + "\"}"},
      {"slots 0 and below are skipped; no instance list gives 0:0", 1, 0,
       R"({"items":[{"slot":2,"product":5,"paint":0,"team":0,"edition":0,"instance":"0:0","types":[]}],)"
       R"("primary":0,"accent":0,"primary_finish":0,"accent_finish":0,"paint_raw":")" +
           kDefaultTeam0Paint + "\"}"},
      {"slots past the instance list carry 0:0", 2, 0,
       R"({"items":[{"slot":0,"product":5,"paint":13,"team":0,"edition":0,"instance":"a:b",)"
       R"("types":["ProductAttribute_Painted_TA"]},)"
       R"({"slot":1,"product":6,"paint":0,"team":0,"edition":0,"instance":"0:0","types":[]},)"
       R"({"slot":2,"product":7,"paint":0,"team":0,"edition":0,"instance":"0:0","types":[]}],)"
       R"("primary":0,"accent":0,"primary_finish":0,"accent_finish":0,"paint_raw":")" +
           kDefaultTeam0Paint + "\"}"},
      {"product in slot 7 is the primary finish and still an item", 3, 0,
       R"({"items":[{"slot":7,"product":1234,"paint":0,"team":0,"edition":0,"instance":"0:0","types":[]}],)"
       R"("primary":0,"accent":0,"primary_finish":1234,"accent_finish":271,"paint_raw":")" +
           kFinishes270And271 + kFinishes270And271 + kBareTeam1 + "\"}"},
      {"slots 7 and 12 holding nothing leave the getters' finishes", 4, 0,
       R"({"items":[],"primary":0,"accent":0,"primary_finish":270,"accent_finish":271,"paint_raw":")" +
           kFinishes270And271 + kFinishes270And271 + kBareTeam1 + "\"}"},
      {"product in slot 12 is the accent finish", 5, 0,
       R"({"items":[{"slot":12,"product":5000,"paint":0,"team":0,"edition":0,"instance":"0:0","types":[]}],)"
       R"("primary":0,"accent":0,"primary_finish":270,"accent_finish":5000,"paint_raw":")" +
           kFinishes270And271 + kFinishes270And271 + kBareTeam1 + "\"}"},
      {"instance words in bare lower-case hex", 6, 0,
       R"({"items":[{"slot":0,"product":1,"paint":0,"team":0,"edition":0,"instance":"ff:0","types":[]},)"
       R"({"slot":1,"product":2,"paint":0,"team":0,"edition":0,)"
       R"("instance":"ffffffffffffffff:ffffffffffffffff","types":[]},)"
       R"({"slot":2,"product":3,"paint":0,"team":0,"edition":0,"instance":"0:8000000000000000","types":[]}],)"
       R"("primary":0,"accent":0,"primary_finish":0,"accent_finish":0,"paint_raw":")" +
           kDefaultTeam0Paint + "\"}"},
      {"raw paint block: colors above 127, negative finishes, unused bytes kept", 7, 1,
       R"({"items":[],"primary":200,"accent":255,"primary_finish":-10,"accent_finish":-2147483648,"paint_raw":")"
       "01c8ff0102030405f6ffffff00000080" +
           kBareTeam0 + "017f80aabbccddee0100000002000000\"}"},
      {"team 1 colors go to record 0 and team 1's record", 8, 1,
       R"({"items":[],"primary":200,"accent":1,"primary_finish":-10,"accent_finish":0,"paint_raw":")"
       "01c8010000000000f6ffffff00000000" +
           kBareTeam0 + "01c8010000000000f6ffffff00000000\"}"},
      {"loadout without a game object", 0, 1, "null"},
  };
  const sim::GamePtr game = load_fixture("export_loadouts.json");
  ASSERT_TRUE(game);
  GameWrapper wrapper = sim::game_wrapper(*game);
  ItemsWrapper items = wrapper.GetItemsWrapper();
  const OwnedProductIndex index = index_owned_products(items);
  const ArrayWrapper<LoadoutSetWrapper> presets = wrapper.GetUserLoadoutSave().GetPresets();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LoadoutSetWrapper preset = presets.Get(c.preset);
    ASSERT_FALSE(preset.IsNull());
    const LoadoutSetData teams = preset.GetLoadoutData();
    const std::string text = loadout_json(index, c.team == 0 ? teams.team0 : teams.team1);
    EXPECT_EQ(text, c.expected);
    EXPECT_TRUE(export_test::is_valid_json(text)) << text;
  }
}

// Numbers at every digit-count boundary, instance words of every hex length, and enough text (one types
// list longer than any stack buffer, many items in one loadout) that the writer must hand its text to
// the document in several parts. Read back by an independent JSON parser.
TEST(LoadoutJson, NumbersInstancesAndLongTextsReadBackExactly) {
  const std::vector<std::int32_t> products = {1,    9,    10,    99,    100,       999,
                                              1000, 9999, 10000, 99999, 123456789, INT32_MAX};
  const std::vector<std::int32_t> paints = {0, -1, 9, 10, 99, 100, 999, 1000, 9999, 10000, -10000, INT32_MIN};
  const std::vector<std::uint64_t> words = {0,
                                            1,
                                            0xf,
                                            0x10,
                                            0xff,
                                            0x100,
                                            0xfff,
                                            0x1000,
                                            0xffffffffu,
                                            0x100000000u,
                                            0x123456789abcdefu,
                                            0x8000000000000000u,
                                            UINT64_MAX};
  const std::string long_name = "ProductAttribute_" + std::string(40, 'L') + "_TA";
  constexpr int kSlots = 60;
  const auto hex = [](std::uint64_t value) {
    char text[16];
    return std::string(text, std::to_chars(text, text + sizeof text, value, 16).ptr);
  };
  const auto instance_of = [&](int slot) {
    const auto at = static_cast<std::size_t>(slot);
    return hex(words[at % words.size()]) + ":" +
           hex(words[(at * 7 + 3) % words.size()] ^ static_cast<std::uint64_t>(slot) << 8);
  };
  const auto type_count = [](int slot) { return slot == 5 ? 300 : slot % 4; };

  nlohmann::json owned = nlohmann::json::array();
  nlohmann::json team = {{"products", nlohmann::json::array()}, {"instances", nlohmann::json::array()}};
  for (int slot = 0; slot < kSlots; ++slot) {
    const auto at = static_cast<std::size_t>(slot);
    nlohmann::json attributes = nlohmann::json::array();
    attributes.push_back({{"type", "ProductAttribute_Painted_TA"}, {"value", paints[at % paints.size()]}});
    for (int k = 0; k < type_count(slot); ++k) attributes.push_back({{"type", long_name}, {"value", k}});
    owned.push_back({{"product", products[at % products.size()]},
                     {"instance", instance_of(slot)},
                     {"attributes", attributes}});
    team["products"].push_back(products[at % products.size()]);
    team["instances"].push_back(instance_of(slot));
  }
  const nlohmann::json garage = {{"owned", owned},
                                 {"presets", {{{"name", "p"}, {"teams", {team, nullptr}}}}}};
  const sim::GamePtr game = test_support::load_garage(garage.dump());
  ASSERT_TRUE(game);
  GameWrapper wrapper = sim::game_wrapper(*game);
  ItemsWrapper items = wrapper.GetItemsWrapper();
  const OwnedProductIndex index = index_owned_products(items);
  const LoadoutSetWrapper preset = wrapper.GetUserLoadoutSave().GetPresets().Get(0);
  const std::string text = loadout_json(index, preset.GetLoadoutData().team0);

  ASSERT_TRUE(export_test::is_valid_json(text)) << text.substr(0, 200);
  const nlohmann::json document = nlohmann::json::parse(text);
  ASSERT_EQ(document["items"].size(), static_cast<std::size_t>(kSlots));
  for (int slot = 0; slot < kSlots; ++slot) {
    SCOPED_TRACE(slot);
    const auto at = static_cast<std::size_t>(slot);
    const nlohmann::json& item = document["items"][at];
    EXPECT_EQ(item["slot"], slot);
    EXPECT_EQ(item["product"], products[at % products.size()]);
    EXPECT_EQ(item["paint"], paints[at % paints.size()]);
    EXPECT_EQ(item["instance"], instance_of(slot));
    ASSERT_EQ(item["types"].size(), static_cast<std::size_t>(1 + type_count(slot)));
    EXPECT_EQ(item["types"][0], "ProductAttribute_Painted_TA");
    if (type_count(slot) > 0) {
      EXPECT_EQ(item["types"].back(), long_name);
    }
  }
}

}  // namespace

}  // namespace presets
