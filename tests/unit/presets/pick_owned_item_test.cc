/*
 * Checks which owned copy is picked for an item that a site preset asks for, and when the unlocked
 * version is used instead. Each table row gives the owned copies, the request and whether the
 * unlocked version is allowed; the test builds the list, calls pick_owned_item once and compares
 * both parts of the answer. Product and special edition must match, while paint and team edition
 * only rank the copies that remain.
 */
#include "presets/owned_item.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace presets {

namespace {

// Team and slot play no part in these cases, so the slot is fixed at 0 and only the four values
// compared with a copy are parameters.
SitePresetItem wanted(std::int32_t product, std::int32_t paint, std::int32_t team_edition,
                      std::int32_t edition) {
  SitePresetItem item;
  item.slot = 0;
  item.product = product;
  item.paint = paint;
  item.team_edition = team_edition;
  item.edition = edition;
  return item;
}

struct PickCase {
  const char* name;
  std::vector<std::array<std::int32_t, 4>> owned;  // {product, paint, team_edition, edition} per copy
  SitePresetItem item;
  bool unlocked_allowed;
  // Position in the owned list, or -1 when no copy is picked. With -1, use_unlocked tells the
  // unlocked version apart from finding nothing at all.
  int index;
  bool use_unlocked;
};

TEST(PickOwnedItem, ChoosesByTheRules) {
  const std::vector<std::array<std::int32_t, 4>> paints_2_and_7 = {{5, 2, 0, 0}, {5, 7, 0, 0}};
  // A plain request has paint 0 and team edition 0. It takes an exact copy first, then the
  // unlocked version, then a painted copy; a request for a paint takes any copy of the right
  // edition before the unlocked version. Scores, for a request of paint 9 and team edition 8:
  // copies {1, 0} and {2, 0} score 0 and {3, 8} scores 1, so index 2 wins. On equal scores the
  // earlier copy stays.
  const PickCase cases[] = {
      {"nothing owned, nothing unlocked", {}, wanted(5, 0, 0, 0), false, -1, false},
      {"nothing owned, unlocked allowed", {}, wanted(5, 3, 0, 0), true, -1, true},
      {"exact paint among two copies", paints_2_and_7, wanted(5, 7, 0, 0), false, 1, false},
      {"other paint takes the earliest copy", paints_2_and_7, wanted(5, 9, 0, 0), false, 0, false},
      {"other paint preferred over unlocked", paints_2_and_7, wanted(5, 9, 0, 0), true, 0, false},
      {"exact copy preferred over unlocked", paints_2_and_7, wanted(5, 2, 0, 0), true, 0, false},
      {"plain request prefers unlocked over painted copy",
       {{5, 6, 0, 0}},
       wanted(5, 0, 0, 0),
       true,
       -1,
       true},
      {"plain request takes painted copy when not unlocked",
       {{5, 6, 0, 0}},
       wanted(5, 0, 0, 0),
       false,
       0,
       false},
      {"plain exact copy wins over unlocked",
       {{5, 6, 0, 0}, {5, 0, 0, 0}},
       wanted(5, 0, 0, 0),
       true,
       1,
       false},
      {"special edition must match", {{5, 0, 0, 4}}, wanted(5, 0, 0, 0), false, -1, false},
      {"special edition mismatch falls to unlocked", {{5, 0, 0, 4}}, wanted(5, 0, 0, 0), true, -1, true},
      {"special edition match", {{5, 0, 0, 0}, {5, 0, 0, 4}}, wanted(5, 0, 0, 4), false, 1, false},
      {"other products ignored", {{6, 3, 0, 0}, {4, 3, 0, 0}}, wanted(5, 3, 0, 0), false, -1, false},
      {"null entries (zeros) never match", {{0, 0, 0, 0}, {5, 1, 0, 0}}, wanted(5, 0, 0, 0), false, 1, false},
      // Paint counts 2, team edition 1: the same paint beats the same team edition.
      {"paint outweighs team edition", {{5, 0, 8, 0}, {5, 3, 0, 0}}, wanted(5, 3, 8, 0), false, 1, false},
      {"team edition breaks a paint tie", {{5, 3, 0, 0}, {5, 3, 8, 0}}, wanted(5, 3, 8, 0), false, 1, false},
      {"later equal score does not replace",
       {{5, 1, 8, 0}, {5, 2, 8, 0}},
       wanted(5, 9, 8, 0),
       false,
       0,
       false},
      {"later higher score replaces",
       {{5, 1, 0, 0}, {5, 2, 0, 0}, {5, 3, 8, 0}},
       wanted(5, 9, 8, 0),
       false,
       2,
       false},
      {"team edition mismatch is other paint", {{5, 3, 8, 0}}, wanted(5, 3, 9, 0), true, 0, false},
  };
  for (const PickCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<OwnedItem> owned;
    for (const auto& [product, paint, team_edition, edition] : c.owned) {
      // The copies keep the order of the row, since the expected index refers to it. The instance
      // id is left at its default because no expected result depends on it.
      owned.push_back(OwnedItem{product, paint, team_edition, edition, ProductInstanceID{}});
    }
    const OwnedItemPick pick = pick_owned_item(owned, c.item, c.unlocked_allowed);
    EXPECT_EQ(pick.index, c.index);
    EXPECT_EQ(pick.use_unlocked, c.use_unlocked);
  }
}

}  // namespace

}  // namespace presets
