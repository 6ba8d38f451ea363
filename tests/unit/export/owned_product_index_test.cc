// The index of every owned copy by instance id, and the hash index it is built on.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "export_test_support.h"
#include "pluginsdk/items_wrapper.h"
#include "presets/flat_hash_index.h"
#include "support/garage.h"
#include "support/previous_document/owned_product_index.h"

namespace presets {

namespace {

using test_support::load_fixture;
using test_support::load_garage;

std::string hex_of(std::uint64_t value) {
  char text[16];
  return std::string(text, std::to_chars(text, text + sizeof text, value, 16).ptr);
}

TEST(IndexOwnedProducts, OneEntryPerInstanceIdAndTheLaterCopyReplacesAllFields) {
  const sim::GamePtr game = load_fixture("export_attributes.json");
  ASSERT_TRUE(game);
  ItemsWrapper items = sim::game_wrapper(*game).GetItemsWrapper();
  const OwnedProductIndex index = index_owned_products(items);

  // 14 copies (two null entries skipped), two of which share 2:1.
  ASSERT_EQ(index.size(), 13u);
  const OwnedItem* shared = index.find(ProductInstanceID{2, 1});
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->paint, 0);  // the earlier copy's paint 1 and team 1 are gone, not merged
  EXPECT_EQ(shared->team_edition, 0);
  EXPECT_EQ(shared->edition, 2);
  EXPECT_EQ(index.types_of(*shared), R"("ProductAttribute_SpecialEdition_TA")");
  EXPECT_NE(index.find(ProductInstanceID{1, 1}), nullptr);
  EXPECT_EQ(index.find(ProductInstanceID{0, 0}), nullptr);
}

// Ids arrive out of order, one of them three times and apart; the type names repeat across items, so
// each item's types text must be its own even though the listings of a name are shared.
TEST(IndexOwnedProducts, UnorderedIdsFindTheirOwnItemAndTheLastCopyWins) {
  const sim::GamePtr game = load_garage(R"({"owned": [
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
    std::int32_t paint, team_edition;
    std::string types;
  };
  const Case cases[] = {
      {"largest first word", {0xffffffffffffffffu, 1}, 0, 0, ""},
      {"three copies: only the last counts", {3, 9}, 0, 0, R"("X","X")"},
      {"neighbour of the repeated id", {3, 8}, 7, 0, R"("ProductAttribute_Painted_TA")"},
      {"zero id owned", {0, 0}, 0, 0, R"("X")"},
      {"first item", {0xff, 0}, 1, 0, R"("ProductAttribute_Painted_TA")"},
  };
  EXPECT_EQ(index.size(), 5u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OwnedItem* entry = index.find(c.id);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->paint, c.paint);
    EXPECT_EQ(entry->team_edition, c.team_edition);
    EXPECT_EQ(index.types_of(*entry), c.types);
  }
  EXPECT_EQ(index.find(ProductInstanceID{3, 10}), nullptr);
  EXPECT_EQ(index.find(ProductInstanceID{0xff, 1}), nullptr);
}

TEST(IndexOwnedProducts, NoOwnedItemsGiveAnEmptyIndex) {
  const sim::GamePtr game = load_garage(R"({"owned": [null, null]})");
  ASSERT_TRUE(game);
  ItemsWrapper items = sim::game_wrapper(*game).GetItemsWrapper();
  const OwnedProductIndex index = index_owned_products(items);
  EXPECT_TRUE(index.size() == 0);
  EXPECT_EQ(index.find(ProductInstanceID{}), nullptr);
}

// Enough items to grow the table several times, with ids that differ in few bits (as counters do) and
// repeats far apart; each item's paint names it, so a lookup that lands on a neighbour shows.
TEST(IndexOwnedProducts, ManyCloseIdsEachFindTheirLastCopy) {
  constexpr int kItems = 3000;
  std::string garage = R"({"owned": [)";
  const auto add_item = [&garage](int paint, std::uint64_t first, std::uint64_t second) {
    if (garage.back() != '[') garage += ',';
    garage += R"({"product": 1, "instance": ")" + hex_of(first) + ":" + hex_of(second) +
              R"(", "attributes": [{"type": "ProductAttribute_Painted_TA", "value": )" +
              std::to_string(paint) + "}]}";
  };
  for (int i = 0; i < kItems; ++i)
    add_item(i, static_cast<std::uint64_t>(i % 3), static_cast<std::uint64_t>(i / 3));
  // The first hundred ids again, later, with other paints.
  for (int i = 0; i < 100; ++i)
    add_item(kItems + i, static_cast<std::uint64_t>(i % 3), static_cast<std::uint64_t>(i / 3));
  garage += "]}";
  const sim::GamePtr game = load_garage(garage);
  ASSERT_TRUE(game);
  ItemsWrapper items = sim::game_wrapper(*game).GetItemsWrapper();
  const OwnedProductIndex index = index_owned_products(items);

  EXPECT_EQ(index.size(), static_cast<std::size_t>(kItems));
  for (int i = 0; i < kItems; ++i) {
    const ProductInstanceID id{static_cast<std::uint64_t>(i % 3), static_cast<std::uint64_t>(i / 3)};
    const OwnedItem* entry = index.find(id);
    ASSERT_NE(entry, nullptr) << i;
    ASSERT_EQ(entry->paint, i < 100 ? kItems + i : i) << i;
    ASSERT_EQ(entry->id, id) << i;
  }
  EXPECT_EQ(index.find(ProductInstanceID{3, 0}), nullptr);
  EXPECT_EQ(index.find(ProductInstanceID{0, kItems}), nullptr);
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
      {{0, 1}},
      {{1, 0}},
      {{0, 1}},
      {{0}},
      {{0, 0}},
      {{0, 1, 2, 3}},
      {{0, 1, 2, 3, 4}},
      {{0, 1, 2, 3, 4}},
      {{}},
      {{33}},
      {{17, 26}},
      {{26, 17}},
      {{5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
      {{1, 0}},
  };
  std::string garage = R"({"owned": [)";
  for (std::size_t i = 0; i < items_listed.size(); ++i) {
    garage += i == 0 ? "" : ",";
    garage += R"({"product": 1, "instance": "1:)" + hex_of(i) + R"(", "attributes": [)";
    for (std::size_t k = 0; k < items_listed[i].listed.size(); ++k) {
      garage += k == 0 ? "" : ",";
      garage +=
          R"({"type": ")" + names[static_cast<std::size_t>(items_listed[i].listed[k])] + R"(", "value": 0})";
    }
    garage += "]}";
  }
  garage += "]}";
  const sim::GamePtr game = load_garage(garage);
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
    const OwnedItem* entry = index.find(ProductInstanceID{1, i});
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(index.types_of(*entry), expected);
  }
}

// A record keyed by its name, and a hash that puts every name with the same first letter in one slot,
// so probing past taken slots, wrapping round the end and growing are all exercised.
struct Named {
  std::string name;
  int value = 0;
};
struct NameOf {
  const std::string& operator()(const Named& record) const { return record.name; }
};
struct FirstLetterHash {
  std::size_t operator()(const std::string& name) const {
    return name.empty() ? 0 : static_cast<unsigned char>(name[0]) * 7u;
  }
};
using NamedIndex = FlatHashIndex<Named, NameOf, FirstLetterHash>;

TEST(FlatHashIndex, CollidingKeysKeepTheirOwnRecordsThroughGrowth) {
  NamedIndex index;
  EXPECT_EQ(index.find(std::string("a")), NamedIndex::npos);  // no slots yet
  // 200 names that all collide in groups of a letter: the table grows from 16 slots several times.
  std::vector<std::string> names;
  for (int i = 0; i < 200; ++i)
    names.push_back(std::string(1, static_cast<char>('a' + i % 5)) + std::to_string(i));
  for (int i = 0; i < 200; ++i) {
    const auto [position, added] = index.insert(Named{names[static_cast<std::size_t>(i)], i});
    ASSERT_TRUE(added) << i;
    ASSERT_EQ(position, static_cast<std::size_t>(i));
  }
  ASSERT_EQ(index.size(), 200u);
  for (int i = 0; i < 200; ++i) {
    const std::size_t position = index.find(names[static_cast<std::size_t>(i)]);
    ASSERT_EQ(position, static_cast<std::size_t>(i)) << names[static_cast<std::size_t>(i)];
    EXPECT_EQ(index[position].value, i);
  }
  EXPECT_EQ(index.find(std::string("a1")), NamedIndex::npos);  // a colliding name never added
  EXPECT_EQ(index.find(std::string("")), NamedIndex::npos);
}

TEST(FlatHashIndex, AnEqualKeyIsNotAddedTwiceAndLeavesTheRecord) {
  NamedIndex index;
  index.reserve(3);
  EXPECT_EQ(index.insert(Named{"x", 1}), std::make_pair(std::size_t{0}, true));
  EXPECT_EQ(index.insert(Named{"y", 2}), std::make_pair(std::size_t{1}, true));
  EXPECT_EQ(index.insert(Named{"x", 3}), std::make_pair(std::size_t{0}, false));
  EXPECT_EQ(index.size(), 2u);
  EXPECT_EQ(index[0].value, 1);
}

}  // namespace

}  // namespace presets
