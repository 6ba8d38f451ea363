// Garage files: what a save writes loads back to the same game, and a file that breaks the format is
// refused whole with a message naming the key.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pluginsdk/sim/game_control.h"
#include "pluginsdk/sim/garage.h"
#include "sim_test_support.h"

namespace {

// Deliberately not in the form a save writes: it has upper-case hex, leading zeros and missing
// keys. It also holds a negative product id, the largest 32-bit integer, null entries and both
// ways to give colors. The raw paint is "ff" and 94 sevens, together the required 96 digits.
const std::string kGarage = R"({
  "inventory_loaded": false,
  "presets_loaded": true,
  "products": {"-4": 1, "23": 0, "4524": 2},
  "slots": [{"index": 0, "default": 23}, {"index": 3, "default": null}, null],
  "unlocked": [23, 4524, null],
  "owned": [{"product": 23, "instance": "0:1a2b",
             "attributes": [{"type": "ProductAttribute_Painted_TA", "value": 5}, null]},
            null,
            {"product": 4524, "instance": "FFFFFFFFFFFFFFFF:00ab", "attributes": []}],
  "presets": [{"name": "Night run",
               "teams": [{"products": [23, 0, -1, 2147483647], "instances": ["0:1a2b"],
                          "primary": 12, "accent": 35, "primary_finish": 270, "accent_finish": -2},
                         null]},
              null,
              {"name": "Raw", "teams": [null, {"paint": "ff)" +
                            std::string(94, '7') + R"("}]}],
  "equipped": 2,
  "preset_limit": 7
})";

// Compares the first save with a second one made from it, not with the input, because saving
// normalises the text.
TEST(GarageSave, SaveLoadSaveIsStableAndKeepsEveryPart) {
  sim::GamePtr game = load_garage(kGarage);
  ASSERT_TRUE(game);
  const std::string saved = sim::save_garage_text(*game);
  sim::GamePtr again = load_garage(saved);
  ASSERT_TRUE(again);
  EXPECT_EQ(sim::save_garage_text(*again), saved);

  // Spot checks of what the text carries: switches, normalised instance ids, both color forms.
  for (const char* part :
       {R"("inventory_loaded": false)", R"("instance": "ffffffffffffffff:ab")", R"("accent_finish": -2)",
        R"("equipped": 2)", R"("preset_limit": 7)", R"("-4": 1)", R"("paint": "ff7777)"}) {
    SCOPED_TRACE(part);
    // Two equal saves would also result if both dropped the same key, so the parts are looked for
    // by name. The owned id FFFFFFFFFFFFFFFF:00ab must appear in lower case without leading zeros.
    EXPECT_NE(saved.find(part), std::string::npos);
  }
}

TEST(GarageSave, ChangesMadeThroughTheSdkSurviveSaveAndLoad) {
  sim::GamePtr game = load_garage(kGarage);
  ASSERT_TRUE(game);
  // The file loads with the inventory off. Turning it on is itself one of the changes that must
  // come back after the reload.
  sim::set_inventory_available(*game, true);
  GameWrapper wrapper = sim::game_wrapper(*game);
  LoadoutSaveWrapper save = wrapper.GetUserLoadoutSave();
  // Becomes entry 3, after Night run, the null entry and Raw.
  LoadoutSetWrapper added = save.AddPreset();
  ASSERT_FALSE(added.IsNull());
  // The quotes in the name must be escaped in the saved text and come back unchanged.
  added.Rename("Imported \"one\"");
  // 0:1a2b is the owned copy of product 23, whose catalogue slot is 0; the last argument picks
  // team 1.
  added.EquipProduct(ProductInstanceID{0, 0x1a2b}, 0, 1);
  // The new preset goes to index 0 and Night run to index 3.
  save.SwapPreset(save.GetPreset(0), added);
  // The file names the equipped preset by index. It was 2 at load and has to be saved as 0, the
  // preset's place after the swap.
  save.EquipPreset(added);
  LoadoutSetData data = added.GetLoadoutData();
  paint_block(data.blue)[1] = 77;    // color written into record 0 only: no longer the four-number form
  paint_block(data.orange)[1] = 66;  // written into record 0 and the team's own record: still that form
  // Records are 16 bytes, so 2 * 16 + 1 = 33 is the primary color in team 1's own record. Both
  // places must agree for the four numbers to describe the block fully.
  paint_block(data.orange)[2 * 16 + 1] = 66;

  const std::string saved = sim::save_garage_text(*game);
  sim::GamePtr again = load_garage(saved);
  ASSERT_TRUE(again);
  EXPECT_EQ(sim::save_garage_text(*again), saved);

  GameWrapper reloaded = sim::game_wrapper(*again);
  EXPECT_FALSE(reloaded.GetItemsWrapper().IsNull());
  LoadoutSaveWrapper reloaded_save = reloaded.GetUserLoadoutSave();
  LoadoutSetWrapper first = reloaded_save.GetPreset(0);
  EXPECT_EQ(first.GetName(), "Imported \"one\"");
  // Addresses differ between the two games, so the equipped preset is compared with the first
  // preset of the reloaded game.
  EXPECT_EQ(reloaded_save.GetEquippedLoadout().memory_address, first.memory_address);
  EXPECT_EQ(reloaded_save.GetPreset(3).GetName(), "Night run");
  LoadoutSetData reloaded_data = first.GetLoadoutData();
  // Compares all 48 bytes, so the two color forms are held to the same result: what was in the
  // block before the save is there after the load.
  EXPECT_EQ(paint_hex(reloaded_data.blue), paint_hex(data.blue));
  EXPECT_EQ(paint_hex(reloaded_data.orange), paint_hex(data.orange));
  EXPECT_EQ(reloaded_data.orange.GetPrimaryPaintColorId(), 66);
  EXPECT_EQ(products_of(reloaded_data.orange), products_of(data.orange));
  // The products alone would not prove the equip, since 23 is also slot 0's default in a new
  // preset. The copy list does: it has one entry, for slot 0.
  ASSERT_EQ(reloaded_data.orange.GetOnlineLoadoutV2().size(), 1u);
  EXPECT_EQ(reloaded_data.orange.GetOnlineLoadoutV2()[0], (ProductInstanceID{0, 0x1a2b}));
  // The first byte 00 is team 0 and 4d is 77, the color written above.
  EXPECT_NE(saved.find(R"("paint": "004d)"), std::string::npos);  // team 0 kept as its raw block
}

// Pins every default along with the key order, indentation and final line break, so a new
// top-level key has to be added here as well.
TEST(GarageLoad, DefaultsOfAnEmptyObject) {
  sim::GamePtr game = load_garage("{}");
  ASSERT_TRUE(game);
  EXPECT_EQ(sim::save_garage_text(*game),
            "{\n"
            "  \"inventory_loaded\": true,\n"
            "  \"presets_loaded\": true,\n"
            "  \"paint_block_moved\": false,\n"
            "  \"products\": {},\n"
            "  \"slots\": [],\n"
            "  \"unlocked\": [],\n"
            "  \"owned\": [],\n"
            "  \"presets\": [],\n"
            "  \"equipped\": null,\n"
            "  \"preset_limit\": 50\n"
            "}\n");
}

// Each row breaks one rule, and the whole message is compared: file name, path to the key, then
// the reason.
TEST(GarageLoad, RefusesBadFilesWholeNamingTheKey) {
  struct Case {
    const char* name;
    std::string text;
    std::string error;
  };
  // A complete valid preset, not a single team, for rows that need one in front of the part being
  // refused.
  const std::string team = R"({"name": "A", "teams": [null, null]})";
  // Indexes in the path start at 0 and count null entries, so the object after three nulls is
  // owned[3]. Values sit right at the limits: 1001 for a slot index, 2147483648 for a 32-bit
  // integer, 256 for a colour, 17 digits for a 64-bit word. The paint starting with g has the full
  // 96 characters, so only the digit check can refuse it. Equipping a null preset gives the same
  // message as an index past the end.
  const Case cases[] = {
      {"top level not an object", "[]", "garage.json: expected a JSON object"},
      {"unknown top-level key", R"({"owend": []})", "garage.json: owend: unknown key"},
      {"switch not a boolean", R"({"inventory_loaded": 1})",
       "garage.json: inventory_loaded: expected true or false"},
      {"layout switch not a boolean", R"({"paint_block_moved": "yes"})",
       "garage.json: paint_block_moved: expected true or false"},
      {"catalogue not an object", R"({"products": []})",
       "garage.json: products: expected an object of product id to slot"},
      {"catalogue key not a number", R"({"products": {"7x": 1}})",
       "garage.json: products.7x: expected a product id (a 32-bit integer) as key"},
      {"catalogue slot a fraction", R"({"products": {"7": 1.5}})",
       "garage.json: products.7: expected a 32-bit integer"},
      {"slots not an array", R"({"slots": {}})", "garage.json: slots: expected an array"},
      {"slot not an object", R"({"slots": [null, 3]})", "garage.json: slots[1]: expected an object or null"},
      {"slot without index", R"({"slots": [{"default": 3}]})", "garage.json: slots[0].index: missing"},
      // Once a slot index of 2147483647 made every new preset allocate an 8 GiB products array.
      {"slot index above 1000", R"({"slots": [{"index": 1001}]})",
       "garage.json: slots[0].index: expected a slot index no greater than 1000"},
      {"slot index 2147483647", R"({"slots": [null, {"index": 2147483647, "default": 23}]})",
       "garage.json: slots[1].index: expected a slot index no greater than 1000"},
      {"slot key misspelt", R"({"slots": [{"index": 0, "defualt": 3}]})",
       "garage.json: slots[0].defualt: unknown key"},
      {"unlocked beyond 32 bits", R"({"unlocked": [1, 2147483648]})",
       "garage.json: unlocked[1]: expected a 32-bit integer"},
      {"owned without product", R"({"owned": [{"instance": "0:1"}]})",
       "garage.json: owned[0].product: missing"},
      {"owned without instance", R"({"owned": [{"product": 1}]})", "garage.json: owned[0].instance: missing"},
      {"instance without colon", R"({"owned": [null, null, null, {"product": 1, "instance": "12"}]})",
       R"(garage.json: owned[3].instance: expected "hex:hex")"},
      {"instance with empty word", R"({"owned": [{"product": 1, "instance": "0:"}]})",
       R"(garage.json: owned[0].instance: expected "hex:hex")"},
      {"instance word of 17 digits", R"({"owned": [{"product": 1, "instance": "0:10000000000000000"}]})",
       R"(garage.json: owned[0].instance: expected "hex:hex")"},
      {"instance with three words", R"({"owned": [{"product": 1, "instance": "1:2:3"}]})",
       R"(garage.json: owned[0].instance: expected "hex:hex")"},
      {"instance a number", R"({"owned": [{"product": 1, "instance": 12}]})",
       R"(garage.json: owned[0].instance: expected "hex:hex")"},
      {"attribute without type",
       R"({"owned": [{"product": 1, "instance": "0:1", "attributes": [null, {"value": 1}]}]})",
       "garage.json: owned[0].attributes[1].type: missing"},
      {"attribute value a string",
       R"({"owned": [{"product": 1, "instance": "0:1", "attributes": [{"type": "T", "value": "5"}]}]})",
       "garage.json: owned[0].attributes[0].value: expected a 32-bit integer"},
      {"preset name a number", R"({"presets": [{"name": 5, "teams": [null, null]}]})",
       "garage.json: presets[0].name: expected a string"},
      {"preset with one team", R"({"presets": [{"teams": [null]}]})",
       "garage.json: presets[0].teams: expected an array of two teams (team 0, then team 1; null for none)"},
      {"preset without teams", R"({"presets": [{"name": "A"}]})",
       "garage.json: presets[0].teams: expected an array of two teams (team 0, then team 1; null for none)"},
      {"team product not a number", R"({"presets": [{"teams": [{"products": [1, "2"]}, null]}]})",
       "garage.json: presets[0].teams[0].products[1]: expected a 32-bit integer"},
      {"team instance malformed", R"({"presets": [{"teams": [null, {"instances": ["0:1", "x:1"]}]}]})",
       R"(garage.json: presets[0].teams[1].instances[1]: expected "hex:hex")"},
      {"colour above 255", R"({"presets": [{"teams": [null, {"primary": 256}]}]})",
       "garage.json: presets[0].teams[1].primary: expected a colour id from 0 to 255"},
      {"negative colour", R"({"presets": [{"teams": [{"accent": -1}, null]}]})",
       "garage.json: presets[0].teams[0].accent: expected a colour id from 0 to 255"},
      {"paint of 95 digits",
       R"({"presets": [)" + team + R"(, {"teams": [{"paint": ")" + std::string(95, '0') + R"("}, null]}]})",
       "garage.json: presets[1].teams[0].paint: expected 96 hexadecimal digits"},
      {"paint with a non-hex digit",
       R"({"presets": [{"teams": [{"paint": "g)" + std::string(95, '0') + R"("}, null]}]})",
       "garage.json: presets[0].teams[0].paint: expected 96 hexadecimal digits"},
      {"paint beside colour numbers",
       R"({"presets": [{"teams": [{"accent_finish": 3, "paint": ")" + std::string(96, '0') +
           R"("}, null]}]})",
       "garage.json: presets[0].teams[0].paint: cannot stand beside primary, accent, primary_finish or "
       "accent_finish"},
      {"team key misspelt", R"({"presets": [{"teams": [{"primry": 3}, null]}]})",
       "garage.json: presets[0].teams[0].primry: unknown key"},
      {"equipped past the end", R"({"presets": [)" + team + R"(], "equipped": 9})",
       "garage.json: equipped: no preset 9"},
      {"equipped a null preset", R"({"presets": [)" + team + R"(, null], "equipped": 1})",
       "garage.json: equipped: no preset 1"},
      {"equipped negative", R"({"presets": [)" + team + R"(], "equipped": -1})",
       "garage.json: equipped: no preset -1"},
      {"equipped not a number", R"({"equipped": "0"})", "garage.json: equipped: expected a 32-bit integer"},
      {"negative preset limit", R"({"preset_limit": -1})",
       "garage.json: preset_limit: expected a whole number from 0 to 2147483647"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The second argument is only the name put in front of messages; the text itself comes from
    // the row.
    const sim::GarageLoad load = sim::load_garage_text(c.text, "garage.json");
    EXPECT_EQ(load.error, c.error);
    // A refusal gives no game at all, so a caller cannot go on with the part read before the
    // error.
    EXPECT_FALSE(load.game);
  }
}

// A syntax error names its line and column and what the parser found, without the parser's own tag.
TEST(GarageLoad, NotJsonNamesTheLineAndColumn) {
  struct Case {
    const char* name;
    std::string text;
    std::string error;
  };
  // Lines and columns count from 1, and a text that ends too early is reported one past its last
  // character: the open array text has 11 characters, hence column 12. In the third row "nul" ends
  // at column 17, and the line break at column 18 is where the literal fails.
  const Case cases[] = {
      {"empty file", "",
       "garage.json: not valid JSON at line 1, column 1: syntax error while parsing value - unexpected end "
       "of "
       "input; expected '[', '{', or a literal"},
      {"cut short after an open array", R"({"owned": [)",
       "garage.json: not valid JSON at line 1, column 12: syntax error while parsing value - unexpected end "
       "of "
       "input; expected '[', '{', or a literal"},
      {"bad literal on the third line", "{\n  \"presets\": [],\n  \"equipped\": nul\n}",
       "garage.json: not valid JSON at line 3, column 18: syntax error while parsing value - invalid "
       "literal; "
       "last read: '\"equipped\": nul<U+000A>'"},
      {"trailing comma", "{\"presets\": [],\n}",
       "garage.json: not valid JSON at line 2, column 1: syntax error while parsing object key - unexpected "
       "'}'; "
       "expected string literal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const sim::GarageLoad load = sim::load_garage_text(c.text, "garage.json");
    EXPECT_FALSE(load.game);
    // The words after the position come from the parser, so this comparison also depends on its
    // wording.
    EXPECT_EQ(load.error, c.error);
  }
}

// The host prints a refusal as one line: a key or a parser quote holding a line break once split it.
TEST(GarageLoad, RefusalIsOneLine) {
  // Refusals from both sources are covered: keys of well-formed JSON that the format does not
  // know, and syntax errors that quote the text.
  struct Case {
    const char* name;
    std::string text;
    std::string error;  // exact text, or empty to check only the line
  };
  // In the raw string literals \n is a JSON escape, so the parsed key holds a real line break and
  // the message must show it escaped again. The last two rows are ordinary literals, where the
  // break is already in the file text.
  const Case cases[] = {
      {"key with a line break", R"({"a\nb": 1})", R"(garage.json: a\nb: unknown key)"},
      {"nested key with a tab and a control byte", R"({"owned": [{"x\t\u0001": 1}]})",
       R"(garage.json: owned[0].x\t\u0001: unknown key)"},
      {"raw line break inside a string", "{\"owned\": \"a\r\nb\"}", ""},
      {"file cut short over several lines", "{\n  \"owned\": [\n    {\"product\": 1,\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const sim::GarageLoad load = sim::load_garage_text(c.text, "garage.json");
    EXPECT_FALSE(load.game);
    // The last two rows carry the parser's own wording, so only the shape of the message is
    // checked for them.
    if (!c.error.empty()) {
      EXPECT_EQ(load.error, c.error);
    }
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(load.error.rfind("garage.json: ", 0), 0u) << load.error;
    for (const char byte : load.error) {
      // The cast matters where char is signed: bytes from 0x80 up would be negative there, count
      // as below 0x20 and fail on any non-ASCII text. 0x7f is the one ASCII control character
      // above the printable range.
      EXPECT_FALSE(static_cast<unsigned char>(byte) < 0x20 || byte == 0x7f) << load.error;
    }
  }
}

TEST(GarageLoad, FilesAreNamedByTheirPath) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("liverydock_sdk_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  // Succeeds as well when the folder already exists, so one left by an earlier run does no harm.
  std::filesystem::create_directories(folder);
  const std::filesystem::path good = folder / "good.json";
  const std::filesystem::path bad = folder / "bad.json";
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before it is loaded.
  std::ofstream(good, std::ios::binary) << R"({"presets": [{"name": "A", "teams": [null, null]}]})";
  std::ofstream(bad, std::ios::binary) << R"({"equipped": 4})";

  const sim::GarageLoad loaded = sim::load_garage_file(good);
  EXPECT_EQ(loaded.error, "");
  // Needed before the next line, which dereferences the game.
  ASSERT_TRUE(loaded.game);
  EXPECT_EQ(sim::game_wrapper(*loaded.game).GetUserLoadoutSave().GetPreset(0).GetName(), "A");
  // Valid JSON with a bad value: the full path given to the loader takes the place of the plain
  // file name used in the text tests.
  EXPECT_EQ(sim::load_garage_file(bad).error, bad.string() + ": equipped: no preset 4");
  const std::filesystem::path missing = folder / "missing.json";
  // The system's reason, in the C library's words on every platform.
  EXPECT_EQ(sim::load_garage_file(missing).error,
            missing.string() + ": cannot read the file: No such file or directory");
  // A folder is answered with the system's reason, not with the "not a regular file" message that
  // a device gets.
  EXPECT_EQ(sim::load_garage_file(folder).error, folder.string() + ": cannot read the file: Is a directory");
  std::filesystem::remove_all(folder);
}

// Index 1000 is the last one accepted, as the table above refuses 1001. The limit works upwards
// only: a negative index such as -5 loads too.
TEST(GarageLoad, HighestSlotIndexLoads) {
  const sim::GarageLoad load =
      sim::load_garage_text(R"({"slots": [{"index": 1000}, {"index": -5}]})", "garage.json");
  EXPECT_EQ(load.error, "");
  EXPECT_TRUE(load.game);
}

TEST(GarageLoad, RefusesFilesThatAreNotRegularOrTooLarge) {
  // Once --garage /dev/zero read until std::bad_alloc ended the host.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("liverydock_sdk_size_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path too_large = folder / "too_large.json";
  // Writes one byte so that the file exists, because resize_file works only on an existing file.
  std::ofstream(too_large, std::ios::binary).put(' ');
  const std::uintmax_t limit = 256u * 1024 * 1024;
  // One byte above 268435456, the smallest size that must be refused.
  std::filesystem::resize_file(too_large, limit + 1);  // sparse on most file systems: no disk used

  // The content is no valid garage either, so this message shows that the size was checked before
  // any parsing.
  EXPECT_EQ(sim::load_garage_file(too_large).error, too_large.string() + ": larger than 256 MiB");
  std::filesystem::remove_all(folder);

#if !defined(_WIN32)
  // A device like this reports no useful size and never reaches an end, so the size limit alone
  // could not stop the read; the kind of file has to be checked. Windows has no such path, hence
  // the condition around it.
  EXPECT_EQ(sim::load_garage_file("/dev/zero").error, "/dev/zero: not a regular file");
#endif
}

}  // namespace

namespace {

// The sample garage the host starts with when given none: it must load, whole.
TEST(ExampleGarage, LoadsWithEveryPartAndSavesStably) {
  // The folder comes from a macro that the build has to define as a string.
  const sim::GarageLoad load =
      sim::load_garage_file(std::filesystem::path(LIVERYDOCK_EXAMPLES_DIR) / "garage.json");
  // Shows the loader's message on failure and stops before the game is dereferenced.
  ASSERT_EQ(load.error, "");
  GameWrapper wrapper = sim::game_wrapper(*load.game);
  // The counts here and the equipped index below are those of the sample file, so a change to that
  // file has to be made in these numbers too.
  EXPECT_EQ(wrapper.GetItemsWrapper().GetOwnedProducts().Count(), 150);
  LoadoutSaveWrapper save = wrapper.GetUserLoadoutSave();
  EXPECT_EQ(save.GetPresets().Count(), 8);
  EXPECT_EQ(save.GetIndex(save.GetEquippedLoadout()), 2);
  // Repeats the save, load and save check on a garage of realistic size, where the small texts
  // above may not reach every combination.
  const std::string saved = sim::save_garage_text(*load.game);
  sim::GamePtr again = load_garage(saved);
  ASSERT_TRUE(again);
  EXPECT_EQ(sim::save_garage_text(*again), saved);
}

}  // namespace
