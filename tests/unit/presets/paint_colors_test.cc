#include "presets/paint_colors.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "bakkesmod/wrappers/items/LoadoutSaveWrapper.h"
#include "bakkesmod/wrappers/items/LoadoutSetWrapper.h"
#include "bakkesmod/wrappers/items/LoadoutWrapper.h"
#include "import_test_support.h"
#include "pluginsdk/sim/game_control.h"
#include "support/paint_hex.h"

namespace presets {

namespace {

constexpr std::size_t kBlock = test_support::kPaintBlockAt;

using Object = std::array<unsigned char, 192>;

// One 16-byte paint record: team, primary, accent, bytes 3..7 filler, little-endian finish ids.
void put_record(Object& object, int record, unsigned char team, unsigned char primary, unsigned char accent,
                std::uint32_t primary_finish, std::uint32_t accent_finish) {
  unsigned char* r = object.data() + kBlock + 16 * record;
  r[0] = team;
  r[1] = primary;
  r[2] = accent;
  for (int i = 3; i < 8; ++i) r[i] = static_cast<unsigned char>(0xA0 + i);  // never read nor written
  for (int i = 0; i < 4; ++i) {
    r[8 + i] = static_cast<unsigned char>(primary_finish >> (8 * i));
    r[12 + i] = static_cast<unsigned char>(accent_finish >> (8 * i));
  }
}

// A loadout object of team `team` whose three records agree with `current`; the bytes outside the
// paint block are a pattern the write must leave alone.
Object agreeing_object(const CurrentPaint& current) {
  Object object;
  for (std::size_t i = 0; i < object.size(); ++i) object[i] = static_cast<unsigned char>(i * 7);
  const auto t = static_cast<unsigned char>(current.team);
  for (int record = 0; record < 3; ++record) {
    const unsigned char team = record == 0 ? t : static_cast<unsigned char>(record - 1);
    put_record(object, record, team, current.primary, current.accent,
               static_cast<std::uint32_t>(current.primary_finish),
               static_cast<std::uint32_t>(current.accent_finish));
  }
  return object;
}

std::uint64_t address_of(Object& object) { return reinterpret_cast<std::uintptr_t>(object.data()); }

// 0x12345678 spans all four finish bytes, so a big-endian or shifted read would disagree.
const CurrentPaint kTeam1{1, 12, 35, 0x12345678, 270};

TEST(WritePaintColors, AgreeingRecordsGetBothColorBytesAndNothingElse) {
  Object object = agreeing_object(kTeam1);
  Object expected = object;
  expected[kBlock + 1] = 200;
  expected[kBlock + 2] = 7;
  expected[kBlock + 32 + 1] = 200;  // team 1's own record
  expected[kBlock + 32 + 2] = 7;

  ASSERT_TRUE(write_paint_colors(address_of(object), kTeam1, 200, 7));
  EXPECT_EQ(object, expected);  // team 0's record, filler bytes, finishes and the rest untouched
}

TEST(WritePaintColors, DisagreeingTeamRecordIsLeftAlone) {
  struct Case {
    const char* name;
    std::size_t byte;  // within team 1's record
  };
  const Case cases[] = {{"team byte", 0},
                        {"primary", 1},
                        {"accent", 2},
                        {"primary finish high byte", 11},
                        {"accent finish low byte", 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Object object = agreeing_object(kTeam1);
    object[kBlock + 32 + c.byte] ^= 0x01;
    Object expected = object;
    expected[kBlock + 1] = 200;
    expected[kBlock + 2] = 7;

    ASSERT_TRUE(write_paint_colors(address_of(object), kTeam1, 200, 7));
    EXPECT_EQ(object, expected);
  }
}

TEST(WritePaintColors, DisagreeingRecordZeroWritesNothing) {
  struct Case {
    const char* name;
    std::size_t byte;  // within record 0
  };
  const Case cases[] = {{"team byte", 0},
                        {"primary", 1},
                        {"accent", 2},
                        {"primary finish low byte", 8},
                        {"accent finish high byte", 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Object object = agreeing_object(kTeam1);
    object[kBlock + c.byte] ^= 0x80;
    const Object before = object;
    EXPECT_FALSE(write_paint_colors(address_of(object), kTeam1, 200, 7));
    EXPECT_EQ(object, before);
  }
}

TEST(WritePaintColors, TeamIndexTwoWritesNothing) {
  // Record 0 and the 16 bytes past the block both agree with team 2, so only the team check can
  // keep the write out of memory that is no paint record.
  CurrentPaint current = kTeam1;
  current.team = 2;
  std::array<unsigned char, 192 + 16> object{};
  Object block = agreeing_object(kTeam1);
  std::memcpy(object.data(), block.data(), block.size());
  object[kBlock] = 2;
  std::memcpy(object.data() + 192, object.data() + kBlock, 16);
  const auto before = object;
  EXPECT_FALSE(write_paint_colors(reinterpret_cast<std::uintptr_t>(object.data()), current, 200, 7));
  EXPECT_EQ(object, before);
}

TEST(WritePaintColors, WorksOnABlockAtAnOddAddress) {
  // The game promises no alignment for the finish ids.
  alignas(8) unsigned char buffer[193 + 8];
  Object object = agreeing_object(CurrentPaint{0, 1, 2, -5, 70000});
  std::memcpy(buffer + 1, object.data(), object.size());
  const auto address = reinterpret_cast<std::uintptr_t>(buffer + 1);
  ASSERT_TRUE(write_paint_colors(address, CurrentPaint{0, 1, 2, -5, 70000}, 9, 10));
  EXPECT_EQ(buffer[1 + kBlock + 1], 9);
  EXPECT_EQ(buffer[1 + kBlock + 16 + 2], 10);  // team 0's own record
  EXPECT_EQ(buffer[1 + kBlock + 32 + 1], 1);   // team 1's record is not this team's
}

using test_support::paint_hex;

std::string record(int team, int primary, int accent, const char* finishes = "0000000000000000") {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (const int b : {team, primary, accent}) {
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text + "0000000000" + finishes;
}

// The presets of tests/fixtures/import_colors.json, as the game holds them.
TEST(WritePresetColors, WritesEachGivenTeamAndTellsTheOutcome) {
  const std::array<TeamColors, 2> both{TeamColors{200, 100, true}, TeamColors{7, 8, true}};
  const std::array<TeamColors, 2> team0_only{TeamColors{200, 100, true}, TeamColors{}};
  const std::array<TeamColors, 2> team1_only{TeamColors{}, TeamColors{7, 8, true}};
  const std::array<TeamColors, 2> none{};
  const char* kFinishes0 = "0e010000fdffffff";  // 270 and -3, little-endian
  const char* kFinishes1 = "0302010000000000";  // 66051 and 0
  struct Case {
    const char* name;
    int preset;
    std::array<TeamColors, 2> colors;
    std::string_view word;
    std::string team0;  // paint block afterwards
    std::string team1;
  };
  const Case cases[] = {
      {"no color line", 0, none, "none",
       record(0, 1, 2, kFinishes0) + record(0, 1, 2, kFinishes0) + record(1, 0, 0),
       record(1, 3, 4, kFinishes1) + record(0, 0, 0) + record(1, 3, 4, kFinishes1)},
      {"both teams agree", 0, both, "set",
       record(0, 200, 100, kFinishes0) + record(0, 200, 100, kFinishes0) + record(1, 0, 0),
       record(1, 7, 8, kFinishes1) + record(0, 0, 0) + record(1, 7, 8, kFinishes1)},
      {"team 0's record 0 names team 1: untouched", 1, both, "skipped",
       record(1, 1, 2, kFinishes0) + record(0, 1, 2, kFinishes0) + record(1, 0, 0),
       record(1, 7, 8) + record(0, 0, 0) + record(1, 7, 8)},
      {"only the written team given", 1, team1_only, "set",
       record(1, 1, 2, kFinishes0) + record(0, 1, 2, kFinishes0) + record(1, 0, 0),
       record(1, 7, 8) + record(0, 0, 0) + record(1, 7, 8)},
      {"own record disagrees: record 0 only", 2, team0_only, "set",
       record(0, 200, 100) + record(0, 9, 2) + record(1, 0, 0), ""},
      {"no team 0 object, team 1 written", 3, both, "skipped", "",
       record(1, 7, 8) + record(0, 0, 0) + record(1, 7, 8)},
  };
  const nlohmann::json garage = import_test::fixture_json("import_colors.json");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const sim::GamePtr game = import_test::load_game(garage);
    ASSERT_TRUE(game);
    GameWrapper wrapper = sim::game_wrapper(*game);
    LoadoutSetData data = wrapper.GetUserLoadoutSave().GetPreset(c.preset).GetLoadoutData();
    EXPECT_EQ(write_preset_colors(data, c.colors), c.word);
    EXPECT_EQ(paint_hex(data.blue), c.team0);
    EXPECT_EQ(paint_hex(data.orange), c.team1);
  }
}

// After a game update that moves the block, bytes 144..191 are other fields: the guard must keep the
// import from writing there, and the game's colors stay as they were.
TEST(WritePresetColors, MovedLayoutIsSkippedAndNothingIsWritten) {
  const sim::GamePtr game = test_support::load_garage(R"({"presets": [{"name": "A", "teams": [
      {"primary": 1, "accent": 2, "primary_finish": 270}, {"primary": 3, "accent": 4}]}]})");
  ASSERT_TRUE(game);
  sim::set_paint_block_moved(*game, true);
  GameWrapper wrapper = sim::game_wrapper(*game);
  LoadoutSetData data = wrapper.GetUserLoadoutSave().GetPreset(0).GetLoadoutData();
  const std::string team0 = paint_hex(data.blue);
  const std::string team1 = paint_hex(data.orange);
  const std::array<TeamColors, 2> both{TeamColors{200, 100, true}, TeamColors{7, 8, true}};

  EXPECT_EQ(write_preset_colors(data, both), "skipped");
  EXPECT_EQ(paint_hex(data.blue), team0);
  EXPECT_EQ(paint_hex(data.orange), team1);
  EXPECT_EQ(data.blue.GetPrimaryPaintColorId(), 1);
  EXPECT_EQ(data.blue.GetAccentPaintColorId(), 2);
  EXPECT_EQ(data.orange.GetPrimaryPaintColorId(), 3);
  EXPECT_EQ(data.orange.GetAccentPaintColorId(), 4);
}

}  // namespace

}  // namespace presets
