#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "export_test_support.h"
#include "pluginsdk/items_wrapper.h"
#include "presets/item_attributes.h"

namespace {

using export_test::load_fixture;
using export_test::load_text;

// Rows name entries of the owned array of export_attributes.json by position.
TEST(ReadItemAttributes, DecodesByTypeNameAndListsEveryType) {
  struct Case {
    const char* name;
    int owned_index;
    std::int32_t paint, team, edition;
    std::string types;
  };
  const Case cases[] = {
      {"painted", 0, 5, 0, 0, R"("ProductAttribute_Painted_TA")"},
      {"team edition", 2, 0, 3, 0, R"("ProductAttribute_TeamEdition_TA")"},
      {"team edition upload sets no team", 3, 0, 0, 0, R"("ProductAttribute_TeamEditionUpload_TA")"},
      {"special edition", 4, 0, 0, 4, R"("ProductAttribute_SpecialEdition_TA")"},
      {"special edition settings sets no edition", 5, 0, 0, 0, R"("ProductAttribute_SpecialEditionSettings_TA")"},
      {"later attributes win, repeats listed", 6, 7, 6, -1,
       R"("ProductAttribute_Painted_TA","ProductAttribute_TeamEdition_TA","ProductAttribute_Painted_TA",)"
       R"("ProductAttribute_SpecialEdition_TA","ProductAttribute_TeamEdition_TA")"},
      {"null attribute leaves no trace", 7, 0, 0, 0, R"("A","B")"},
      {"lower-case painted sets nothing", 8, 0, 0, 0, R"("ProductAttribute_painted_TA")"},
      {"type name is escaped", 9, 0, 0, 0, R"("Odd\"Type\\\u0001")"},
      {"no attributes", 10, 0, 0, 0, ""},
      {"painted is tested first and alone", 11, 11, 0, 0, R"("Painted_TeamEdition_SpecialEdition")"},
      {"upload team edition goes on to the edition test", 12, 0, 0, 12, R"("TeamEditionUpload_SpecialEdition")"},
  };
  const sim::GamePtr game = load_fixture("export_attributes.json");
  ASSERT_TRUE(game);
  const ArrayWrapper<OnlineProductWrapper> owned = sim::game_wrapper(*game).GetItemsWrapper().GetOwnedProducts();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OnlineProductWrapper item = owned.Get(c.owned_index);
    ASSERT_FALSE(item.IsNull());
    const ItemAttributes got = read_item_attributes(item.GetAttributes());
    EXPECT_EQ(got.paint, c.paint);
    EXPECT_EQ(got.team, c.team);
    EXPECT_EQ(got.edition, c.edition);
    EXPECT_EQ(got.types, c.types);
    EXPECT_TRUE(export_test::is_valid_json("[" + got.types + "]")) << got.types;
  }
}

TEST(IndexOwnedProducts, OneEntryPerInstanceIdAndTheLaterCopyReplacesAllFields) {
  const sim::GamePtr game = load_fixture("export_attributes.json");
  ASSERT_TRUE(game);
  ItemsWrapper items = sim::game_wrapper(*game).GetItemsWrapper();
  const OwnedProductIndex index = index_owned_products(items);

  // 14 copies (two null entries skipped), two of which share 2:1.
  ASSERT_EQ(index.ids.size(), 13u);
  ASSERT_EQ(index.entries.size(), 13u);
  EXPECT_TRUE(std::is_sorted(index.ids.begin(), index.ids.end(), InstanceIdLess{}));
  const OwnedItemEntry* shared = find_owned_item(index, ProductInstanceID{2, 1});
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->paint, 0);  // the earlier copy's paint 1 and team 1 are gone, not merged
  EXPECT_EQ(shared->team, 0);
  EXPECT_EQ(shared->edition, 2);
  EXPECT_EQ(types_of(index, *shared), R"("ProductAttribute_SpecialEdition_TA")");
  EXPECT_NE(find_owned_item(index, ProductInstanceID{1, 1}), nullptr);
  EXPECT_EQ(find_owned_item(index, ProductInstanceID{0, 0}), nullptr);
}

// Ids arrive out of order, one of them three times and apart; the type names repeat across items, so
// each item's types text must be its own even though the listings of a name are shared.
TEST(IndexOwnedProducts, UnorderedIdsFindTheirOwnItemAndTheLastCopyWins) {
  const sim::GamePtr game = load_text(R"({"owned": [
    {"product": 1, "instance": "ff:0", "attributes": [{"type": "ProductAttribute_Painted_TA", "value": 1}]},
    {"product": 2, "instance": "3:9", "attributes": [{"type": "X", "value": 0}, {"type": "ProductAttribute_Painted_TA", "value": 2}]},
    {"product": 3, "instance": "ffffffffffffffff:1", "attributes": []},
    {"product": 4, "instance": "3:9", "attributes": [{"type": "ProductAttribute_TeamEdition_TA", "value": 4}]},
    {"product": 5, "instance": "0:0", "attributes": [{"type": "X", "value": 0}]},
    {"product": 6, "instance": "3:9", "attributes": [{"type": "X", "value": 0}, {"type": "X", "value": 0}]},
    {"product": 7, "instance": "3:8", "attributes": [{"type": "ProductAttribute_Painted_TA", "value": 7}]}
  ]})");
  ASSERT_TRUE(game);
  ItemsWrapper items = sim::game_wrapper(*game).GetItemsWrapper();
  const OwnedProductIndex index = index_owned_products(items);

  struct Case {
    const char* name;
    ProductInstanceID id;
    std::int32_t paint, team;
    std::string types;
  };
  const Case cases[] = {
      {"largest first word", {0xffffffffffffffffu, 1}, 0, 0, ""},
      {"three copies: only the last counts", {3, 9}, 0, 0, R"("X","X")"},
      {"neighbour of the repeated id", {3, 8}, 7, 0, R"("ProductAttribute_Painted_TA")"},
      {"zero id owned", {0, 0}, 0, 0, R"("X")"},
      {"first item", {0xff, 0}, 1, 0, R"("ProductAttribute_Painted_TA")"},
  };
  EXPECT_EQ(index.ids.size(), 5u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OwnedItemEntry* entry = find_owned_item(index, c.id);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->paint, c.paint);
    EXPECT_EQ(entry->team, c.team);
    EXPECT_EQ(types_of(index, *entry), c.types);
  }
  EXPECT_EQ(find_owned_item(index, ProductInstanceID{3, 10}), nullptr);
  EXPECT_EQ(find_owned_item(index, ProductInstanceID{0xff, 1}), nullptr);
}

TEST(IndexOwnedProducts, NoOwnedItemsGiveAnEmptyIndex) {
  const sim::GamePtr game = load_text(R"({"owned": [null, null]})");
  ASSERT_TRUE(game);
  ItemsWrapper items = sim::game_wrapper(*game).GetItemsWrapper();
  const OwnedProductIndex index = index_owned_products(items);
  EXPECT_TRUE(index.ids.empty());
  EXPECT_EQ(find_owned_item(index, ProductInstanceID{}), nullptr);
}

TEST(InstanceIdLess, OrdersByFirstWordThenSecondAsUnsigned) {
  struct Case {
    const char* name;
    ProductInstanceID a, b;
    bool less;
  };
  const Case cases[] = {
      {"first word decides", {1, UINT64_MAX}, {2, 0}, true},
      {"second word breaks a tie", {5, 1}, {5, 2}, true},
      {"equal ids", {5, 2}, {5, 2}, false},
      {"top bit is large, not negative", {0x8000000000000000u, 0}, {1, 0}, false},
      {"top bit of the second word", {1, 1}, {1, 0x8000000000000000u}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(InstanceIdLess{}(c.a, c.b), c.less);
  }
}

}  // namespace
