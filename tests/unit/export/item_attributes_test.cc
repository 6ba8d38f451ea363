#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "export_test_support.h"
#include "pluginsdk/items_wrapper.h"
#include "presets/item_attributes.h"

namespace {

using export_test::load_fixture;
using export_test::load_text;

std::string hex_of(std::uint64_t value) {
  char text[16];
  return std::string(text, std::to_chars(text, text + sizeof text, value, 16).ptr);
}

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
  ASSERT_EQ(index.entries.size(), 13u);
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
  EXPECT_EQ(index.entries.size(), 5u);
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
  EXPECT_TRUE(index.entries.empty());
  EXPECT_EQ(find_owned_item(index, ProductInstanceID{}), nullptr);
}

// Enough items to grow the table several times, with ids that differ in few bits (as counters do) and
// repeats far apart; each item's paint names it, so a lookup that lands on a neighbour shows.
TEST(IndexOwnedProducts, ManyCloseIdsEachFindTheirLastCopy) {
  constexpr int kItems = 3000;
  std::string garage = R"({"owned": [)";
  const auto add_item = [&garage](int paint, std::uint64_t first, std::uint64_t second) {
    if (garage.back() != '[') garage += ',';
    garage += R"({"product": 1, "instance": ")" + hex_of(first) + ":" + hex_of(second) +
              R"(", "attributes": [{"type": "ProductAttribute_Painted_TA", "value": )" + std::to_string(paint) + "}]}";
  };
  for (int i = 0; i < kItems; ++i) add_item(i, static_cast<std::uint64_t>(i % 3), static_cast<std::uint64_t>(i / 3));
  // The first hundred ids again, later, with other paints.
  for (int i = 0; i < 100; ++i) add_item(kItems + i, static_cast<std::uint64_t>(i % 3), static_cast<std::uint64_t>(i / 3));
  garage += "]}";
  const sim::GamePtr game = load_text(garage);
  ASSERT_TRUE(game);
  ItemsWrapper items = sim::game_wrapper(*game).GetItemsWrapper();
  const OwnedProductIndex index = index_owned_products(items);

  EXPECT_EQ(index.entries.size(), static_cast<std::size_t>(kItems));
  for (int i = 0; i < kItems; ++i) {
    const ProductInstanceID id{static_cast<std::uint64_t>(i % 3), static_cast<std::uint64_t>(i / 3)};
    const OwnedItemEntry* entry = find_owned_item(index, id);
    ASSERT_NE(entry, nullptr) << i;
    ASSERT_EQ(entry->paint, i < 100 ? kItems + i : i) << i;
    ASSERT_EQ(entry->id, id) << i;
  }
  EXPECT_EQ(find_owned_item(index, ProductInstanceID{3, 0}), nullptr);
  EXPECT_EQ(find_owned_item(index, ProductInstanceID{0, kItems}), nullptr);
}

// Items list the same type names in different orders and counts; items with equal lists may share
// a text, but every item must read back exactly its own list. The names are of one length and differ
// in a single byte each, so that names a quick hash cannot tell apart are still kept apart.
TEST(IndexOwnedProducts, TypesTextsFollowEachItemsOwnList) {
  std::vector<std::string> names;
  const std::string base = "ProductAttribute_Something_Long_TA";
  for (std::size_t at = 0; at < base.size(); ++at) {
    std::string name = base;
    name[at] = '#';
    names.push_back(name);
  }
  struct Item {
    std::vector<int> listed;  // positions in `names`
  };
  const std::vector<Item> items_listed = {
      {{0, 1}}, {{1, 0}}, {{0, 1}}, {{0}}, {{0, 0}}, {{0, 1, 2, 3}}, {{0, 1, 2, 3, 4}}, {{0, 1, 2, 3, 4}},
      {{}}, {{33}}, {{17, 26}}, {{26, 17}}, {{5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}}, {{1, 0}},
  };
  std::string garage = R"({"owned": [)";
  for (std::size_t i = 0; i < items_listed.size(); ++i) {
    garage += i == 0 ? "" : ",";
    garage += R"({"product": 1, "instance": "1:)" + hex_of(i) + R"(", "attributes": [)";
    for (std::size_t k = 0; k < items_listed[i].listed.size(); ++k) {
      garage += k == 0 ? "" : ",";
      garage += R"({"type": ")" + names[static_cast<std::size_t>(items_listed[i].listed[k])] + R"(", "value": 0})";
    }
    garage += "]}";
  }
  garage += "]}";
  const sim::GamePtr game = load_text(garage);
  ASSERT_TRUE(game);
  ItemsWrapper items = sim::game_wrapper(*game).GetItemsWrapper();
  const OwnedProductIndex index = index_owned_products(items);

  for (std::size_t i = 0; i < items_listed.size(); ++i) {
    SCOPED_TRACE(i);
    std::string expected;
    for (const int n : items_listed[i].listed) {
      expected += expected.empty() ? "\"" : ",\"";
      expected += names[static_cast<std::size_t>(n)] + "\"";
    }
    const OwnedItemEntry* entry = find_owned_item(index, ProductInstanceID{1, i});
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(types_of(index, *entry), expected);
  }
}

}  // namespace
