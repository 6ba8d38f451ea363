// The simulated game's rules as the plugin meets them through the SDK wrappers: equipping products,
// adding and ordering presets, the paint block under the color getters, and live arrays.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bakkesmod/wrappers/GameWrapper.h"
#include "bakkesmod/wrappers/items/attributes/ProductAttributeWrapper.h"
#include "bakkesmod/wrappers/items/attributes/ProductAttribute_PaintedWrapper.h"
#include "bakkesmod/wrappers/items/attributes/ProductAttribute_SpecialEditionWrapper.h"
#include "bakkesmod/wrappers/items/attributes/ProductAttribute_TeamEditionWrapper.h"
#include "pluginsdk/sim/game_control.h"
#include "pluginsdk/sim/garage.h"
#include "sim_test_support.h"

namespace {

// Catalogue: 23 -> slot 0, 30 -> 1, 4524 -> 2, 77 -> 3, 900 -> 9. Unlocked: 4524, 77, 55 (55 has no
// catalogue slot). Owned: 4524 as c:d, 600 (no catalogue slot) as 1:2, 23 as 0:5, 900 as 9:9.
constexpr const char* kGarage = R"({
  "products": {"23": 0, "30": 1, "4524": 2, "77": 3, "900": 9},
  "slots": [{"index": 0, "default": 23}, {"index": 1, "default": 30}, null, {"index": 3},
            {"index": 2, "default": null}],
  "unlocked": [4524, null, 77, 55],
  "owned": [{"product": 4524, "instance": "c:d"}, null, {"product": 600, "instance": "1:2"},
            {"product": 23, "instance": "0:5"}, {"product": 900, "instance": "9:9"}],
  "presets": [{"name": "Base", "teams": [{"products": [1, 2, 3, 4]}, null]},
              null,
              {"name": "Second", "teams": [null, null]}],
  "preset_limit": 5
})";

// Members are initialised in declaration order: each one is built from the one above it, so the
// order must stay. The game comes first and is therefore destroyed last, after the wrappers that
// refer to it.
struct Garage {
  sim::GamePtr game = load_garage(kGarage);
  GameWrapper wrapper = sim::game_wrapper(*game);
  LoadoutSaveWrapper save = wrapper.GetUserLoadoutSave();
  LoadoutSetWrapper base = save.GetPreset(0);
  // Asks the preset for its loadout again on each call, so a test that calls it after a change
  // reads the game's present state. Preset 0 has a loadout for team 0 only; its team 1 is null.
  LoadoutWrapper team0() const { return base.GetLoadoutData().blue; }
};

using Instances = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

// Flattens the copy list into plain pairs of upper and lower word, keeping order and length. Both
// matter: position is the slot, and the list may be shorter than the product list.
Instances instances_of(LoadoutWrapper loadout) {
  Instances out;
  for (const ProductInstanceID& id : loadout.GetOnlineLoadoutV2())
    out.emplace_back(id.upper_bits, id.lower_bits);
  return out;
}

// What preset 0's team 0 holds at the start. A refused call must leave exactly these four
// products.
const std::vector<int> kUnchanged = {1, 2, 3, 4};

// An instance id with upper word 0 can mean two things, and an owned copy wins over a bare product
// id: {0, 5} matches the owned copy 0:5 and places its product 23, not product 5. Only without
// such a copy is the lower word taken as a product id.
TEST(EquipProduct, InstanceFormPlacesWhatTheGameAllowsAndRefusesTheRestSilently) {
  struct Case {
    const char* name;
    ProductInstanceID instance;
    int slot;
    int team;
    std::vector<int> products;
    // Expected copies by slot, ending at the last slot that was given one. Slots before it without
    // a copy show as {0, 0}; the list stays empty when only a bare id was placed.
    Instances instances;
  };
  // Garage text writes instance words in hexadecimal, so "c:d" is {0xc, 0xd} here. Placing it in
  // slot 2 puts product 4524 there and grows the copy list to three entries. In the last row the
  // lower word cut to 32 bits would be 55, an unlocked product that slot 3 accepts, so the full 64
  // bits have to be compared.
  const Case cases[] = {
      {"owned copy into its catalogue slot", {0xc, 0xd}, 2, 0, {1, 2, 4524, 4}, {{0, 0}, {0, 0}, {0xc, 0xd}}},
      {"owned copy the catalogue does not place",
       {1, 2},
       3,
       0,
       {1, 2, 3, 600},
       {{0, 0}, {0, 0}, {0, 0}, {1, 2}}},
      {"owned copy whose first word is 0", {0, 5}, 0, 0, {23, 2, 3, 4}, {{0, 5}}},
      {"owned copy into another slot than its catalogue slot", {0xc, 0xd}, 1, 0, kUnchanged, {}},
      {"slot at the loadout's length", {1, 2}, 4, 0, kUnchanged, {}},
      {"negative slot", {1, 2}, -1, 0, kUnchanged, {}},
      {"team 2", {1, 2}, 0, 2, kUnchanged, {}},
      {"team -1", {1, 2}, 0, -1, kUnchanged, {}},
      {"team without a loadout object", {1, 2}, 0, 1, kUnchanged, {}},
      {"product 0 empties the slot", {0, 0}, 1, 0, {1, 0, 3, 4}, {}},
      {"the slot's default", {0, 30}, 1, 0, {1, 30, 3, 4}, {}},
      {"another slot's default", {0, 23}, 1, 0, kUnchanged, {}},
      {"unlocked, catalogue slot unknown", {0, 55}, 3, 0, {1, 2, 3, 55}, {}},
      {"unlocked, in its catalogue slot", {0, 4524}, 2, 0, {1, 2, 4524, 4}, {}},
      {"unlocked, in another slot", {0, 4524}, 0, 0, kUnchanged, {}},
      {"owned only as a copy, given as a bare id", {0, 600}, 3, 0, kUnchanged, {}},
      {"unknown copy", {7, 7}, 0, 0, kUnchanged, {}},
      {"bare id beyond 32 bits", {0, (std::uint64_t{1} << 32) + 55}, 3, 0, kUnchanged, {}},
  };
  // Every row gets its own garage, because a product placed by one row would change the starting
  // loadout of the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Garage garage;
    // The test gets no result from the call to tell placed from refused, so both lists are read
    // back afterwards.
    garage.base.EquipProduct(c.instance, c.slot, c.team);
    EXPECT_EQ(products_of(garage.team0()), c.products);
    EXPECT_EQ(instances_of(garage.team0()), c.instances);
  }
}

// This form takes no slot argument, so the catalogue has to supply one. Product 600 has no
// catalogue slot and is refused here, although the instance form places the same copy when the
// caller names slot 3.
TEST(EquipProduct, CopyFormUsesTheCatalogueSlotOrDoesNothing) {
  struct Case {
    const char* name;
    // Index into the garage's owned list, null entry included: 0 is product 4524, 1 is null, 2 is
    // 600, 3 is 23 and 4 is 900.
    int owned_index;
    int team;
    std::vector<int> products;
    Instances instances;
  };
  // Product 900 belongs in slot 9, but the loadout has four entries, so the valid slots end at 3.
  // The loadout is not grown to make room.
  const Case cases[] = {
      {"copy with a catalogue slot", 0, 0, {1, 2, 4524, 4}, {{0, 0}, {0, 0}, {0xc, 0xd}}},
      {"copy the catalogue does not know", 2, 0, kUnchanged, {}},
      {"catalogue slot beyond the loadout", 4, 0, kUnchanged, {}},
      {"null copy", 1, 0, kUnchanged, {}},
      {"team without a loadout object", 0, 1, kUnchanged, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Garage garage;
    // Index 1 yields a null wrapper, which is passed on unchecked on purpose of the row: equipping
    // it must do nothing.
    OnlineProductWrapper copy = garage.wrapper.GetItemsWrapper().GetOwnedProducts().Get(c.owned_index);
    garage.base.EquipProduct(copy, c.team);
    EXPECT_EQ(products_of(garage.team0()), c.products);
    EXPECT_EQ(instances_of(garage.team0()), c.instances);
  }
}

// The list starts with three entries, one of them null, and the limit is 5, so exactly two
// additions fit.
TEST(AddPreset, AppendsNewPresetWithSlotDefaultsAndTeamPaintUntilTheLimit) {
  Garage garage;
  ArrayWrapper<LoadoutSetWrapper> presets = garage.save.GetPresets();
  LoadoutSetWrapper added = garage.save.AddPreset();
  // Stops the test here if nothing was added, since the checks below read through the new preset.
  ASSERT_FALSE(added.IsNull());
  EXPECT_EQ(presets.Count(), 4);  // the array given before the call sees the new entry
  EXPECT_EQ(presets.Get(3).memory_address, added.memory_address);
  EXPECT_EQ(garage.save.GetIndex(added), 3);
  EXPECT_EQ(added.GetName(), "New preset");

  LoadoutSetData data = added.GetLoadoutData();
  // Two hex digits make a byte, so 32 digits are one 16-byte record. A block is three records: 48
  // bytes or 96 digits.
  const std::string zeros(32, '0');
  // The record's first byte is the team number; a new preset leaves the other fifteen at 0.
  const std::string team_one = "01" + std::string(30, '0');
  // Pairs a loadout with the block expected in it: record 0 repeats the loadout's own team, record
  // 1 is for team 0 and record 2 for team 1. Only record 0 differs between the two teams.
  struct Team {
    LoadoutWrapper loadout;
    std::string paint;
  };
  for (Team team :
       {Team{data.blue, zeros + zeros + team_one}, Team{data.orange, team_one + zeros + team_one}}) {
    ASSERT_FALSE(team.loadout.IsNull());
    // The array's length is the highest slot index plus one, here 3 + 1 = 4. It does not follow
    // the slot list, which has five entries with the null one.
    EXPECT_EQ(products_of(team.loadout), (std::vector<int>{23, 30, 0, 0}));  // slot 3 and the null default: 0
    EXPECT_TRUE(team.loadout.GetOnlineLoadoutV2().empty());
    EXPECT_EQ(paint_hex(team.loadout), team.paint);
    EXPECT_EQ(team.loadout.GetPrimaryPaintColorId(), 0);
    EXPECT_EQ(team.loadout.GetAccentFinishId(), 0);
  }
  // Each team has its own loadout object, so equipping for one cannot show up in the other.
  EXPECT_NE(data.blue.memory_address, data.orange.memory_address);

  EXPECT_FALSE(garage.save.AddPreset().IsNull());  // the fifth entry, null entry included
  EXPECT_TRUE(garage.save.AddPreset().IsNull());
  EXPECT_EQ(presets.Count(), 5);
}

TEST(AddPreset, SwitchLeavesTheNamedTeamWithoutALoadoutObject) {
  // Each pass builds a new garage with three entries and adds two presets, which just reaches the
  // limit of 5.
  for (int missing : {0, 1}) {
    SCOPED_TRACE(missing);
    Garage garage;
    // Has to be set before AddPreset, as it acts on presets made from then on.
    sim::set_new_presets_without_team(*garage.game, missing);
    LoadoutSetData data = garage.save.AddPreset().GetLoadoutData();
    EXPECT_EQ(data.blue.IsNull(), missing == 0);
    EXPECT_EQ(data.orange.IsNull(), missing == 1);
    // The switch must not disturb the other team: it still gets the slot defaults.
    LoadoutWrapper present = missing == 0 ? data.orange : data.blue;
    EXPECT_EQ(products_of(present), (std::vector<int>{23, 30, 0, 0}));

    // With -1 no team is left out, and the next preset has both loadouts again.
    sim::set_new_presets_without_team(*garage.game, -1);
    LoadoutSetData both = garage.save.AddPreset().GetLoadoutData();
    EXPECT_FALSE(both.blue.IsNull());
    EXPECT_FALSE(both.orange.IsNull());
  }
}

// A negative slot index adds no length, and a null slot has no index at all. The highest usable
// index is thus missing, the products array has length 0, and default product 4 is not placed
// anywhere.
TEST(AddPreset, WithoutSlotsGivesEmptyProductArrays) {
  sim::GamePtr game = load_garage(R"({"slots": [null, {"index": -1, "default": 4}]})");
  LoadoutSetWrapper added = sim::game_wrapper(*game).GetUserLoadoutSave().AddPreset();
  ASSERT_FALSE(added.IsNull());
  EXPECT_EQ(added.GetLoadoutData().blue.GetLoadout().Count(), 0);
}

// The list begins as Base, null, Second. The steps build on each other: after the swap Second is
// at 0 and Base at 2, and the later checks rely on that.
TEST(PresetList, SwapIndexGetEquipAndRename) {
  Garage garage;
  LoadoutSetWrapper second = garage.save.GetPreset(2);
  ASSERT_EQ(second.GetName(), "Second");
  EXPECT_TRUE(garage.save.GetPreset(1).IsNull());  // a null entry
  // Index 3 equals the count, the first position past the end.
  EXPECT_TRUE(garage.save.GetPreset(3).IsNull());
  EXPECT_TRUE(garage.save.GetPreset(-1).IsNull());

  // Wrappers stand for the preset itself, not for its position, so after the swap the same two
  // wrappers report exchanged indexes.
  garage.save.SwapPreset(garage.base, second);
  EXPECT_EQ(garage.save.GetIndex(second), 0);
  EXPECT_EQ(garage.save.GetIndex(garage.base), 2);
  EXPECT_EQ(garage.save.GetPreset(0).GetName(), "Second");

  // Nothing moves unless both are in the list.
  garage.save.SwapPreset(second, LoadoutSetWrapper(0));
  // A loadout's address is not null, yet no preset has it. This shows that membership in the list
  // decides, not just a null check.
  garage.save.SwapPreset(LoadoutSetWrapper(garage.team0().memory_address), second);
  EXPECT_EQ(garage.save.GetIndex(second), 0);
  EXPECT_EQ(garage.save.GetIndex(LoadoutSetWrapper(0)), -1);
  EXPECT_EQ(garage.save.GetIndex(LoadoutSetWrapper(garage.team0().memory_address)), -1);

  // The garage text has no "equipped" key, so no preset is equipped at first.
  EXPECT_TRUE(garage.save.GetEquippedLoadout().IsNull());
  garage.save.EquipPreset(garage.base);
  EXPECT_EQ(garage.save.GetEquippedLoadout().memory_address, garage.base.memory_address);
  garage.save.EquipPreset(LoadoutSetWrapper(0));  // not in the list: the equipped preset stays
  EXPECT_EQ(garage.save.GetEquippedLoadout().memory_address, garage.base.memory_address);

  // The explicit length of 9 keeps the zero byte and what follows it; without it the string would
  // end after three characters. The name also holds a quote, a line break and the byte 0xff, which
  // is not valid UTF-8.
  const std::string odd_name("Q\"\n\0\xff end", 9);
  second.Rename(odd_name);
  EXPECT_EQ(garage.save.GetPreset(0).GetName(), odd_name);
}

// Within a record, byte 0 is the team, 1 the primary color, 2 the accent color, 8 to 11 the
// primary finish and 12 to 15 the accent finish. For example, 270 is 0x010e and is stored as 0e 01
// 00 00, and color 200 is c8.
TEST(PaintBlock, GettersReadRecordZeroAndSeeWritesIntoTheBlock) {
  sim::GamePtr game = load_garage(R"({"presets": [{"teams": [
      null,
      {"primary": 200, "accent": 7, "primary_finish": -5, "accent_finish": 270}]}]})");
  LoadoutWrapper team1 = sim::game_wrapper(*game).GetUserLoadoutSave().GetPreset(0).GetLoadoutData().orange;
  EXPECT_EQ(paint_hex(team1),
            "01c8070000000000fbffffff0e010000"    // record 0: team 1, colors, finishes little-endian
            "00000000000000000000000000000000"    // team 0's record: only its team number
            "01c8070000000000fbffffff0e010000");  // team 1's own record
  EXPECT_EQ(team1.GetPrimaryPaintColorId(), 200);
  EXPECT_EQ(team1.GetAccentPaintColorId(), 7);
  EXPECT_EQ(team1.GetPrimaryFinishId(), -5);
  EXPECT_EQ(team1.GetAccentFinishId(), 270);

  // Points into the live loadout, so the writes below reach the getters without any further call.
  unsigned char* block = paint_block(team1);
  block[1] = 9;
  // The top of the color range: the byte must be read as unsigned, giving 255 and not -1.
  block[2] = 255;
  block[8] = 0xd2;  // 1234
  block[9] = 0x04;
  block[10] = block[11] = 0;
  block[12] = block[13] = block[14] = block[15] = 0xff;  // -1
  EXPECT_EQ(team1.GetPrimaryPaintColorId(), 9);
  EXPECT_EQ(team1.GetAccentPaintColorId(), 255);
  EXPECT_EQ(team1.GetPrimaryFinishId(), 1234);
  EXPECT_EQ(team1.GetAccentFinishId(), -1);
  // Byte 17 is 16 + 1, the primary color in record 1.
  block[17] = 44;  // team 0's record is not what the getters read
  EXPECT_EQ(team1.GetPrimaryPaintColorId(), 9);
}

TEST(PaintBlock, PaintKeyIsWrittenVerbatim) {
  // Record 0 decodes to primary 0x0c = 12, accent 0x23 = 35, finishes 10 and -6. Its unused bytes
  // are not zero, and the other two records start with aa and 11, which are no team numbers, so
  // filling in or correcting any byte would show.
  const std::string paint = "000c23ffeeddccbb0a000000faffffff" + std::string(32, 'a') + std::string(32, '1');
  sim::GamePtr game = load_garage(R"({"presets": [{"teams": [{"paint": ")" + paint + R"("}, null]}]})");
  LoadoutWrapper team0 = sim::game_wrapper(*game).GetUserLoadoutSave().GetPreset(0).GetLoadoutData().blue;
  EXPECT_EQ(paint_hex(team0), paint);
  EXPECT_EQ(team0.GetPrimaryPaintColorId(), 12);
  EXPECT_EQ(team0.GetAccentPaintColorId(), 0x23);
  EXPECT_EQ(team0.GetPrimaryFinishId(), 10);
  EXPECT_EQ(team0.GetAccentFinishId(), -6);
}

// A moved layout, as a game update could make it: the getters follow the block, and what the plugin
// reads at byte 144 is no longer the paint, nor a copy of it.
TEST(PaintBlock, MovedBlockIsWhatTheGettersReadAndItsOldPlaceHoldsOtherFields) {
  sim::GamePtr game = load_garage(R"({"presets": [{"teams": [
      null,
      {"primary": 200, "accent": 7, "primary_finish": -5, "accent_finish": 270}]}]})");
  LoadoutSaveWrapper save = sim::game_wrapper(*game).GetUserLoadoutSave();
  LoadoutWrapper team1 = save.GetPreset(0).GetLoadoutData().orange;
  // Taken before the move, to compare with the same place during it and again after moving back.
  const std::string at_144 = paint_hex(team1);
  // Reads the four values in one vector, so a single comparison covers both colors and both
  // finishes.
  const auto getters = [](LoadoutWrapper loadout) {
    return std::vector<int>{loadout.GetPrimaryPaintColorId(), loadout.GetAccentPaintColorId(),
                            loadout.GetPrimaryFinishId(), loadout.GetAccentFinishId()};
  };
  const std::vector<int> colors = {200, 7, -5, 270};

  // Loadouts that already exist are moved too, and their colors go with them.
  sim::set_paint_block_moved(*game, true);
  EXPECT_TRUE(sim::paint_block_moved(*game));
  EXPECT_EQ(getters(team1), colors);
  const std::string other_fields = paint_hex(team1);
  EXPECT_NE(other_fields, at_144);
  EXPECT_GT(paint_block(team1)[0], 1) << "record 0's team byte must not pass for a team";

  // New loadouts are laid out as the game now is.
  LoadoutWrapper added = save.AddPreset().GetLoadoutData().blue;
  EXPECT_EQ(getters(added), (std::vector<int>{0, 0, 0, 0}));
  // A new team 0 loadout without colors shows the same bytes here as the painted team 1 loadout,
  // so these fields carry nothing of the paint.
  EXPECT_EQ(paint_hex(added), other_fields);

  // A save keeps the layout and the game's colors; loading it lays the loadouts out the same way.
  const std::string saved = sim::save_garage_text(*game);
  EXPECT_NE(saved.find(R"("paint_block_moved": true)"), std::string::npos);
  // The save takes its colors from where the block now is; bytes read at 144 would not give 200.
  EXPECT_NE(saved.find(R"("primary": 200)"), std::string::npos);
  sim::GamePtr again = load_garage(saved);
  ASSERT_TRUE(again);
  EXPECT_TRUE(sim::paint_block_moved(*again));
  LoadoutWrapper reloaded =
      sim::game_wrapper(*again).GetUserLoadoutSave().GetPreset(0).GetLoadoutData().orange;
  EXPECT_EQ(getters(reloaded), colors);
  EXPECT_EQ(paint_hex(reloaded), other_fields);

  paint_block(team1)[1] = 9;  // byte 145 is no longer the block's: the getters do not see it
  EXPECT_EQ(getters(team1), colors);
  // Moving back restores the block with its own contents. The 9 written above went into another
  // field, so the primary color is still 200.
  sim::set_paint_block_moved(*game, false);
  EXPECT_EQ(paint_hex(team1), at_144);
  EXPECT_EQ(getters(team1), colors);
}

TEST(Arrays, NullEntriesAreNullWrappersAndOutOfRangeGivesNull) {
  Garage garage;
  ItemsWrapper items = garage.wrapper.GetItemsWrapper();
  ASSERT_FALSE(items.IsNull());
  ArrayWrapper<OnlineProductWrapper> owned = items.GetOwnedProducts();
  // Null entries count, so positions match the garage text.
  ASSERT_EQ(owned.Count(), 5);
  EXPECT_TRUE(owned.Get(1).IsNull());
  // The count itself is the first index out of range.
  EXPECT_TRUE(owned.Get(5).IsNull());
  EXPECT_TRUE(owned.Get(-1).IsNull());
  EXPECT_EQ(owned.Get(0).GetProductID(), 4524);
  EXPECT_EQ(owned.Get(0).GetInstanceIDV2(), (ProductInstanceID{0xc, 0xd}));

  ArrayWrapper<ProductWrapper> unlocked = items.GetCachedUnlockedProducts();
  ASSERT_EQ(unlocked.Count(), 4);
  EXPECT_TRUE(unlocked.Get(1).IsNull());
  EXPECT_EQ(unlocked.Get(3).GetID(), 55);

  ArrayWrapper<ProductSlotWrapper> slots = items.GetAllProductSlots();
  ASSERT_EQ(slots.Count(), 5);
  EXPECT_TRUE(slots.Get(2).IsNull());
  EXPECT_EQ(slots.Get(1).GetSlotIndex(), 1);
  EXPECT_EQ(slots.Get(1).GetDefaultProduct().GetID(), 30);
  // Slot entry 3 has no "default" key and entry 4 has a null one; both read as no product.
  EXPECT_TRUE(slots.Get(3).GetDefaultProduct().IsNull());
  EXPECT_TRUE(slots.Get(4).GetDefaultProduct().IsNull());

  LoadoutSetData second = garage.save.GetPreset(2).GetLoadoutData();
  EXPECT_TRUE(second.blue.IsNull());
  EXPECT_TRUE(second.orange.IsNull());
  // An array wrapper around address 0 acts as an empty array, and reading from it gives the type's
  // zero value.
  EXPECT_EQ(ArrayWrapper<int>(0).Count(), 0);
  EXPECT_EQ(ArrayWrapper<int>(0).Get(0), 0);
}

TEST(Attributes, GettersOfEveryKindReadTheValue) {
  sim::GamePtr game =
      load_garage(R"({"owned": [{"product": 1, "instance": "ffffffffffffffff:0", "attributes": [
      {"type": "ProductAttribute_Painted_TA", "value": 5}, null,
      {"type": "ProductAttribute_TeamEdition_TA", "value": -3},
      {"type": "ProductAttribute_SpecialEdition_TA", "value": 4}, {"type": "ProductAttribute_Certified_TA"}]}]})");
  OnlineProductWrapper copy = sim::game_wrapper(*game).GetItemsWrapper().GetOwnedProducts().Get(0);
  // An upper word of sixteen f digits is the largest 64-bit value, so a signed or narrower
  // conversion would lose it.
  EXPECT_EQ(copy.GetInstanceIDV2(), (ProductInstanceID{~std::uint64_t{0}, 0}));
  ArrayWrapper<ProductAttributeWrapper> attributes = copy.GetAttributes();
  ASSERT_EQ(attributes.Count(), 5);
  EXPECT_EQ(attributes.Get(0).GetAttributeType(), "ProductAttribute_Painted_TA");
  // The generic wrapper gives only the type name. The value is read by wrapping the same address
  // in the class for that kind.
  EXPECT_EQ(ProductAttribute_PaintedWrapper(attributes.Get(0).memory_address).GetPaintID(), 5);
  EXPECT_TRUE(attributes.Get(1).IsNull());
  EXPECT_EQ(ProductAttribute_TeamEditionWrapper(attributes.Get(2).memory_address).GetId(), -3);
  EXPECT_EQ(ProductAttribute_SpecialEditionWrapper(attributes.Get(3).memory_address).GetEditionID(), 4);
  EXPECT_EQ(ProductAttribute_PaintedWrapper(attributes.Get(4).memory_address).GetPaintID(),
            0);  // value defaults to 0
}

TEST(Switches, InventoryAndPresetsGiveNullWrappersWhileOff) {
  // Only the inventory is turned off; the presets keep their default, which is on.
  sim::GamePtr game = load_garage(R"({"inventory_loaded": false})");
  GameWrapper wrapper = sim::game_wrapper(*game);
  EXPECT_TRUE(wrapper.GetItemsWrapper().IsNull());
  EXPECT_FALSE(wrapper.GetUserLoadoutSave().IsNull());
  // The same GameWrapper is asked again after the switches change, so availability is looked up on
  // each call.
  sim::set_inventory_available(*game, true);
  sim::set_presets_available(*game, false);
  EXPECT_FALSE(wrapper.GetItemsWrapper().IsNull());
  EXPECT_TRUE(wrapper.GetUserLoadoutSave().IsNull());
  // A null save answers with a null preset, so a chained call does not need a check in between.
  EXPECT_TRUE(wrapper.GetUserLoadoutSave().AddPreset().IsNull());
}

}  // namespace
