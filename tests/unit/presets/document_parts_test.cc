// The parts the presets document's two halves are built from: the game-thread reader's numbering of
// type names and its filter of named ids, and the writer's table of owned copies. The whole document is
// tested in presets_document_test.cc and golden_documents_test.cc; these cases reach what its fixtures
// do not: more type names than the numbering scans, ids in thousands, an id owned twice.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "presets/copy_table.h"
#include "presets/named_id_filter.h"
#include "presets/type_name_numbers.h"

namespace presets {
namespace {

TEST(TypeNameNumbers, NumbersEachNameOnceInOrderOfFirstSightWhateverTheHint) {
  // Forty names: past the few it scans, the numbering looks names up in its map.
  std::vector<std::string> names;
  TypeNameNumbers numbers(names);
  for (std::uint32_t n = 0; n < 40; ++n) {
    ASSERT_EQ(numbers.number_of("Type_" + std::to_string(n), UINT32_MAX), n);
  }
  ASSERT_EQ(names.size(), 40u);
  EXPECT_EQ(names[0], "Type_0");
  EXPECT_EQ(names[39], "Type_39");
  for (std::uint32_t n = 0; n < 40; ++n) {
    SCOPED_TRACE(n);
    const std::string name = "Type_" + std::to_string(n);
    EXPECT_EQ(numbers.number_of(name, n), n);             // the right hint
    EXPECT_EQ(numbers.number_of(name, (n + 1) % 40), n);  // a wrong one
    EXPECT_EQ(numbers.number_of(name, UINT32_MAX), n);    // none
  }
  EXPECT_EQ(names.size(), 40u);
}

TEST(TypeNameNumbers, KeepsTheRoleOfEachName) {
  std::vector<std::string> names;
  TypeNameNumbers numbers(names);
  const std::uint32_t painted = numbers.number_of("ProductAttribute_Painted_TA", UINT32_MAX);
  const std::uint32_t other = numbers.number_of("ProductAttribute_Certified_TA", UINT32_MAX);
  EXPECT_EQ(numbers.role(painted), attribute_role("ProductAttribute_Painted_TA"));
  EXPECT_EQ(numbers.role(painted), AttributeRole::paint);
  EXPECT_EQ(numbers.role(other), AttributeRole::listed_only);
}

ProductInstanceID id_of(std::uint64_t upper, std::uint64_t lower) {
  ProductInstanceID id{};
  id.upper_bits = upper;
  id.lower_bits = lower;
  return id;
}

TEST(NamedIdFilter, PassesEveryNamedIdAndFewOthers) {
  std::vector<SnapshotItem> items;
  for (std::uint64_t n = 0; n < 2000; ++n) items.push_back(SnapshotItem{id_of(n, n * 7919), 0, 23});
  const NamedIdFilter filter(items);
  for (const SnapshotItem& item : items) ASSERT_TRUE(filter.may_be_named(item.instance));
  // At 16 bits an item, about 6 % of the ids no item names pass; a third of them would mean a filter
  // that no longer saves the reader its work.
  int passed = 0;
  for (std::uint64_t n = 0; n < 20000; ++n)
    passed += filter.may_be_named(id_of(n + 5000, n * 104729 + 1)) ? 1 : 0;
  EXPECT_LT(passed, 20000 / 6);
}

TEST(NamedIdFilter, WithoutItemsPassesNothing) {
  const NamedIdFilter filter({});
  for (std::uint64_t n = 0; n < 1000; ++n) EXPECT_FALSE(filter.may_be_named(id_of(n, n)));
}

TEST(CopyTable, FindsEachIdWithItsLastCopyAndItsTypesText) {
  PresetsSnapshot snapshot;
  snapshot.type_names = {"Painted", "Certified \"gold\""};
  snapshot.type_numbers = {0, 1, 0, 1, 1};
  // Two copies share one id (the later wins); a third has the first one's types in the same order.
  snapshot.owned = {SnapshotCopy{id_of(1, 2), 5, 0, 0, 0, 2}, SnapshotCopy{id_of(1, 2), 6, 7, 8, 4, 1},
                    SnapshotCopy{id_of(3, 4), 9, 0, 0, 2, 2}};
  const CopyTable table(snapshot);
  const CopyOfId* const twice = table.find(id_of(1, 2));
  ASSERT_NE(twice, nullptr);
  EXPECT_EQ(twice->paint, 6);
  EXPECT_EQ(twice->team_edition, 7);
  EXPECT_EQ(twice->edition, 8);
  EXPECT_EQ(table.types_of(*twice), R"("Certified \"gold\"")");
  const CopyOfId* const other = table.find(id_of(3, 4));
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(table.types_of(*other), R"("Painted","Certified \"gold\"")");
  EXPECT_EQ(table.find(id_of(2, 1)), nullptr);
}

}  // namespace
}  // namespace presets
