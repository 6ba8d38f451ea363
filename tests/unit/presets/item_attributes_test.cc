/*
 * Reads the attributes of owned items in a simulated garage and checks the numbers and the type
 * list that read_item_attributes makes of them. The type name decides which number an attribute
 * sets, and a name that sets none is still listed. The list is the inside of a JSON array, without
 * its brackets.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "bakkesmod/wrappers/items/ItemsWrapper.h"
#include "export_test_support.h"
#include "presets/item_attributes.h"
#include "support/garage.h"

namespace presets {

namespace {

using test_support::load_fixture;

// Rows name entries of the owned array of export_attributes.json by position.
TEST(ReadItemAttributes, DecodesByTypeNameAndListsEveryType) {
  struct Case {
    const char* name;
    int owned_index;
    std::int32_t paint, team_edition, edition;
    std::string types;
  };
  // In the row with repeats, the third attribute overwrites the first one's paint and leaves 7,
  // and the fifth does the same for team edition and leaves 6; all five names stay listed in
  // order. A name holding Painted, TeamEdition and SpecialEdition sets paint alone.
  const Case cases[] = {
      {"painted", 0, 5, 0, 0, R"("ProductAttribute_Painted_TA")"},
      {"team edition", 2, 0, 3, 0, R"("ProductAttribute_TeamEdition_TA")"},
      {"team edition upload sets no team", 3, 0, 0, 0, R"("ProductAttribute_TeamEditionUpload_TA")"},
      {"special edition", 4, 0, 0, 4, R"("ProductAttribute_SpecialEdition_TA")"},
      {"special edition settings sets no edition", 5, 0, 0, 0,
       R"("ProductAttribute_SpecialEditionSettings_TA")"},
      {"later attributes win, repeats listed", 6, 7, 6, -1,
       R"("ProductAttribute_Painted_TA","ProductAttribute_TeamEdition_TA","ProductAttribute_Painted_TA",)"
       R"("ProductAttribute_SpecialEdition_TA","ProductAttribute_TeamEdition_TA")"},
      {"null attribute leaves no trace", 7, 0, 0, 0, R"("A","B")"},
      {"lower-case painted sets nothing", 8, 0, 0, 0, R"("ProductAttribute_painted_TA")"},
      {"type name is escaped", 9, 0, 0, 0, R"("Odd\"Type\\\u0001")"},
      {"no attributes", 10, 0, 0, 0, ""},
      {"painted is tested first and alone", 11, 11, 0, 0, R"("Painted_TeamEdition_SpecialEdition")"},
      {"upload team edition goes on to the edition test", 12, 0, 0, 12,
       R"("TeamEditionUpload_SpecialEdition")"},
  };
  const sim::GamePtr game = load_fixture("export_attributes.json");
  ASSERT_TRUE(game);
  ArrayWrapper<OnlineProductWrapper> owned = sim::game_wrapper(*game).GetItemsWrapper().GetOwnedProducts();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnlineProductWrapper item = owned.Get(c.owned_index);
    // A null entry would mean the position no longer fits the fixture, so the row stops here.
    ASSERT_FALSE(item.IsNull());
    const ItemAttributes got = read_item_attributes(item.GetAttributes());
    EXPECT_EQ(got.paint, c.paint);
    EXPECT_EQ(got.team_edition, c.team_edition);
    EXPECT_EQ(got.edition, c.edition);
    EXPECT_EQ(got.types, c.types);
    // Brackets are added to parse the list; an item without attributes gives "[]".
    EXPECT_TRUE(export_test::is_valid_json("[" + got.types + "]")) << got.types;
  }
}

}  // namespace

}  // namespace presets
