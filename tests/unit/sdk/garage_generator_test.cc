// The benchmarks' garage generator: its garages load, have the asked shape, and presets hold copies
// the user owns, so a benchmark measures the real lookups rather than a refused file.
#include "garage_generator.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "bakkesmod/wrappers/items/attributes/ProductAttributeWrapper.h"
#include "bakkesmod/wrappers/items/attributes/ProductAttribute_PaintedWrapper.h"
#include "bakkesmod/wrappers/items/attributes/ProductAttribute_SpecialEditionWrapper.h"
#include "bakkesmod/wrappers/items/attributes/ProductAttribute_TeamEditionWrapper.h"
#include "pluginsdk/sim/garage.h"
#include "sim_test_support.h"

namespace {

TEST(GarageGenerator, GarageLoadsWithTheAskedShapeAndPresetsUseOwnedCopies) {
  // The numbers after the seed 7 come back below as counts: 300 owned copies, 60 presets, 20 slots
  // and 3 attributes on each copy.
  const GarageShape shape{7, 300, 60, 20, 3};
  const std::string text = make_garage_json(shape);
  sim::GamePtr game = load_garage(text);
  ASSERT_TRUE(game);
  GameWrapper wrapper = sim::game_wrapper(*game);
  ArrayWrapper<OnlineProductWrapper> owned = wrapper.GetItemsWrapper().GetOwnedProducts();
  ASSERT_EQ(owned.Count(), 300);
  // Ids of the owned copies as (upper, lower) pairs, which std::set can order; the preset loop
  // looks its instance ids up here.
  std::set<std::pair<std::uint64_t, std::uint64_t>> owned_ids;
  for (int i = 0; i < owned.Count(); ++i) {
    const ProductInstanceID id = owned.Get(i).GetInstanceIDV2();
    owned_ids.emplace(id.upper_bits, id.lower_bits);
    EXPECT_EQ(owned.Get(i).GetAttributes().Count(), 3);
  }
  EXPECT_EQ(wrapper.GetItemsWrapper().GetAllProductSlots().Count(), 20);

  LoadoutSaveWrapper save = wrapper.GetUserLoadoutSave();
  ASSERT_EQ(save.GetPresets().Count(), 60);
  EXPECT_FALSE(save.GetEquippedLoadout().IsNull());
  EXPECT_FALSE(save.AddPreset().IsNull());  // room left under the limit
  int copies_in_presets = 0;
  for (int p = 0; p < 60; ++p) {
    LoadoutSetData data = save.GetPreset(p).GetLoadoutData();
    for (LoadoutWrapper team : {data.blue, data.orange}) {
      ASSERT_EQ(team.GetLoadout().Count(), 20);
      for (const ProductInstanceID& id : team.GetOnlineLoadoutV2()) {
        // A default id names no copy, so it is neither looked up nor counted.
        if (id == ProductInstanceID{}) continue;
        EXPECT_EQ(owned_ids.count({id.upper_bits, id.lower_bits}), 1u);
        ++copies_in_presets;
      }
    }
  }
  // 60 presets with two teams of 20 slots make 2400 slots, so more than 1200 of them, over half,
  // must name a copy.
  EXPECT_GT(copies_in_presets, 60 * 2 * 10);
}

TEST(GarageGenerator, SameSeedSameTextOtherSeedOtherText) {
  const GarageShape shape{3, 50, 5, 8, 2};
  EXPECT_EQ(make_garage_json(shape), make_garage_json(shape));
  // Only the first number, the seed, differs (3 against 4), so nothing else can account for the
  // different text.
  EXPECT_NE(make_garage_json(shape), make_garage_json(GarageShape{4, 50, 5, 8, 2}));
}

TEST(GarageGenerator, IrregularShapesLoadWithNullsStraysAndBareCopies) {
  GarageShape shape{5, 200, 40, 20, 3};
  // The first test leaves these percentages unset and finds three attributes on every copy; here
  // they are raised to bring in the gaps counted below.
  shape.null_percent = 20;
  shape.stray_percent = 20;
  sim::GamePtr game = load_garage(make_garage_json(shape));
  ASSERT_TRUE(game);
  GameWrapper wrapper = sim::game_wrapper(*game);
  ArrayWrapper<OnlineProductWrapper> owned = wrapper.GetItemsWrapper().GetOwnedProducts();
  int null_copies = 0;
  int bare_copies = 0;
  int null_attributes = 0;
  for (int i = 0; i < owned.Count(); ++i) {
    OnlineProductWrapper copy = owned.Get(i);
    // A null entry still takes up a place in the list, so it is counted and skipped before its
    // attributes are read.
    if (copy.IsNull()) {
      ++null_copies;
      continue;
    }
    ArrayWrapper<ProductAttributeWrapper> attributes = copy.GetAttributes();
    if (attributes.Count() == 0) ++bare_copies;
    for (int a = 0; a < attributes.Count(); ++a) null_attributes += attributes.Get(a).IsNull() ? 1 : 0;
  }
  ArrayWrapper<LoadoutSetWrapper> presets = wrapper.GetUserLoadoutSave().GetPresets();
  int null_presets = 0;
  int null_teams = 0;
  int short_lists = 0;
  for (int p = 0; p < presets.Count(); ++p) {
    if (presets.Get(p).IsNull()) {
      ++null_presets;
      continue;
    }
    LoadoutSetData data = presets.Get(p).GetLoadoutData();
    for (LoadoutWrapper team : {data.blue, data.orange}) {
      // A null team is counted first, so it is not also taken for a short list, which is one with
      // ids for fewer than the 20 slots asked for.
      if (team.IsNull()) {
        ++null_teams;
      } else if (team.GetOnlineLoadoutV2().size() < 20) {
        ++short_lists;
      }
    }
  }
  // Each kind of gap need only occur once; the exact numbers are left open.
  EXPECT_GT(null_copies, 0);
  EXPECT_GT(bare_copies, 0);
  EXPECT_GT(null_attributes, 0);
  EXPECT_GT(null_presets, 0);
  EXPECT_GT(null_teams, 0);
  EXPECT_GT(short_lists, 0);
}

TEST(GarageGenerator, EmptyShapesStillLoad) {
  // In turn: nothing at all; ten copies and three presets but no slots; three presets of four
  // slots with no copies to fill them.
  for (const GarageShape& shape :
       {GarageShape{1, 0, 0, 0, 0}, GarageShape{1, 10, 3, 0, 1}, GarageShape{1, 0, 3, 4, 0}}) {
    // Shows the garage text when a shape fails; the next call builds the same text again, since
    // equal shapes give equal text.
    SCOPED_TRACE(make_garage_json(shape));
    EXPECT_TRUE(load_garage(make_garage_json(shape)));
  }
}

}  // namespace
