// A presets document read as a garage: the game it builds (what the document tells, and the stated
// defaults for what it does not), and the refusal of a document the plugin cannot have written.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "pluginsdk/sim/garage.h"

namespace {

using nlohmann::json;

// Paint blocks: team 0 with colours 12 and 35 and finishes 270; team 1 with colours 1 and 2.
const std::string kNightPaint =
    "000c2300000000000e0100000e010000000c2300000000000e0100000e01000001000000000000000000000000000000";
// Like kNightPaint, this must be defined above kDocument: strings at namespace scope are
// initialised in order of definition, and kDocument is built from both. The loader expects 96
// hexadecimal digits, and the primary colour in them must agree with the one kDocument states for
// the same team.
const std::string kDayPaint =
    "010102000000000000000000000000000000000000000000000000000000000001010200000000000000000000000000";

// Two presets naming one painted copy (0:1a2b, product 4524 in slot 2) and an unlocked product (23,
// without a copy), which the second preset shows in another slot.
const std::string kDocument =
    R"({"presets":[)"
    R"({"name":"Night run","equipped":true,"teams":[{"items":[)"
    R"({"slot":0,"product":23,"paint":0,"team":0,"edition":0,"instance":"0:0","types":[]},)"
    R"({"slot":2,"product":4524,"paint":5,"team":0,"edition":0,"instance":"0:1a2b",)"
    R"("types":["ProductAttribute_Painted_TA","ProductAttribute_Certified_TA","ProductAttribute_Painted_TA"]}],)"
    R"("primary":12,"accent":35,"primary_finish":270,"accent_finish":270,)"
    R"("paint_raw":")" +
    kNightPaint +
    R"("},)"
    R"(null]},)"
    R"({"name":"Day","equipped":false,"teams":[null,{"items":[)"
    R"({"slot":1,"product":23,"paint":0,"team":0,"edition":0,"instance":"0:0","types":[]},)"
    R"({"slot":2,"product":4524,"paint":5,"team":0,"edition":0,"instance":"0:1a2b",)"
    R"("types":["ProductAttribute_Painted_TA","ProductAttribute_Certified_TA","ProductAttribute_Painted_TA"]}],)"
    R"("primary":1,"accent":2,"primary_finish":0,"accent_finish":0,)"
    R"("paint_raw":")" +
    kDayPaint + R"("}]}]})";

// `text` with the first `from` replaced by `to`.
std::string with(std::string text, std::string_view from, std::string_view to) {
  // Only the first match changes, which decides what a case breaks: instance 0:1a2b stands in both
  // presets, and an edit to it lands in the first.
  const std::size_t at = text.find(from);
  // Reports a search text that is not there; without this a case would quietly run on the
  // unchanged document. ASSERT_NE does not compile here, as it needs a function that returns void.
  EXPECT_NE(at, std::string::npos) << from;
  // replace throws std::out_of_range when given npos, so after a failed search the text is left as
  // it was.
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(PresetsDocumentLoad, BuildsWhatTheDocumentTellsAndSaysWhatItAssumed) {
  sim::GarageLoad load = sim::load_garage_text(kDocument, "presets.json");
  ASSERT_TRUE(load.game) << load.error;
  // The numbers follow from kDocument: two presets; one copy, as both name 0:1a2b; one product
  // without a copy, 23; slots up to 2, the highest an item uses.
  EXPECT_EQ(
      load.assumed,
      "presets.json: a presets document of 2 preset(s), played as a garage that has only what it shows: "
      "owned, the 1 copies its items name (attributes whose value it does not show hold 0); unlocked, "
      "the 1 products it holds without a copy; slots 0 to 2, none with a default; each product in the "
      "catalogue at the slot it shows it in (none when in two); room for 50 more presets");

  // The game is compared through its saved text, parsed again so that spacing and the order of
  // keys do not matter.
  const json garage = json::parse(sim::save_garage_text(*load.game));
  // 23 shows in slots 0 and 1, so the catalogue leaves it to any slot.
  EXPECT_EQ(garage["products"], json::parse(R"({"4524": 2})"));
  EXPECT_EQ(
      garage["slots"],
      json::parse(R"([{"index":0,"default":null},{"index":1,"default":null},{"index":2,"default":null}])"));
  // Both items for 23 carry instance 0:0, so it is unlocked rather than owned, and it is listed
  // once.
  EXPECT_EQ(garage["unlocked"], json::parse("[23]"));
  // The later painted attribute holds the paint the plugin reports; the others hold 0.
  EXPECT_EQ(garage["owned"], json::parse(R"([{"product":4524,"instance":"0:1a2b","attributes":[
      {"type":"ProductAttribute_Painted_TA","value":0},{"type":"ProductAttribute_Certified_TA","value":0},
      {"type":"ProductAttribute_Painted_TA","value":5}]}])"));
  // Items become lists indexed by slot: slot 0 holds 23, slot 1 has no item and reads 0, slot 2
  // holds 4524 with its copy's id. The team given as null stays null.
  EXPECT_EQ(garage["presets"][0], json::parse(R"({"name":"Night run","teams":[
      {"products":[23,0,4524],"instances":["0:0","0:0","0:1a2b"],
       "primary":12,"accent":35,"primary_finish":270,"accent_finish":270},null]})"));
  EXPECT_EQ(garage["presets"][1]["teams"][1]["products"], json::parse("[0,23,4524]"));
  EXPECT_EQ(garage["equipped"], 0);
  // The 2 presets of the document plus the room for 50 more.
  EXPECT_EQ(garage["preset_limit"], 52);
}

TEST(PresetsDocumentLoad, RefusesWhatThePluginCannotHaveWritten) {
  // This opening is well-formed JSON of 21 characters that ends inside a string, so the first bad
  // byte, 0x80, stands at column 22, as the last case expects. The bytes run from 0x80 to 0xBF,
  // which in UTF-8 can only continue a character, not begin one.
  std::string garbage = R"({"presets":[{"name":")";
  // 5 MB of bytes that are neither JSON text nor UTF-8.
  for (std::size_t i = 0; garbage.size() < std::size_t{5} * 1024 * 1024; ++i)
    garbage += static_cast<char>(0x80 + i % 64);
  // One refusal: a name for the trace, the whole document text and the exact error it must give.
  struct Case {
    const char* name;
    std::string text;
    std::string error;
  };
  // Product 23 in slot 0, without a copy or types. It is the first item in the text, so the edits
  // to slot, product, paint and types land on it.
  const std::string first_item = "presets[0].teams[0].items[0]";
  // The item with copy 0:1a2b in slot 2. The case with slots out of order is reported here too:
  // the first item is moved to slot 2, and this one, also at 2, is then not above it.
  const std::string second_item = "presets[0].teams[0].items[1]";
  // Several cases sit just past a limit. The text cut to 200 characters fails at column 201. The
  // long instance word has 17 hexadecimal digits, where 64 bits hold 16. Paint 2147483648 is one
  // above the largest signed 32-bit value. Putting 0c for 000c leaves 94 digits, while 0x0c keeps
  // 96 characters but x is not a digit. The false equipped flag stands only in the second preset,
  // so the errors from editing it name presets[1].
  const Case cases[] = {
      {"cut short", kDocument.substr(0, 200),
       "presets.json: not valid JSON at line 1, column 201: syntax error while parsing object key - invalid "
       "string: missing closing quote; last read: '\"editi'; expected string literal"},
      {"not an object", "[]", "presets.json: expected a JSON object"},
      {"a key beside presets", with(kDocument, R"({"presets":)", R"({"owned":[],"presets":)"),
       "presets.json: owned: unknown key"},
      {"a null preset", with(kDocument, R"({"presets":[)", R"({"presets":[null,)"),
       "presets.json: presets[0]: expected an object"},
      {"equipped missing", with(kDocument, R"("equipped":false,)", ""),
       "presets.json: presets[1].equipped: missing"},
      {"two equipped", with(kDocument, R"("equipped":false)", R"("equipped":true)"),
       "presets.json: presets[1].equipped: a second equipped preset (presets[0] is; the game equips one)"},
      {"name a number", with(kDocument, R"("name":"Day")", R"("name":7)"),
       "presets.json: presets[1].name: expected a string"},
      {"one team", with(kDocument, R"("teams":[null,{)", R"("teams":[{)"),
       "presets.json: presets[1].teams: expected an array of two teams (team 0, then team 1; null for none)"},
      {"unknown item key", with(kDocument, R"("slot":0,)", R"("slot":0,"colour":1,)"),
       "presets.json: " + first_item + ".colour: unknown key"},
      {"instance one word", with(kDocument, R"("instance":"0:1a2b")", R"("instance":"1a2b")"),
       "presets.json: " + second_item + ".instance: expected \"hex:hex\""},
      {"instance of three words", with(kDocument, R"("instance":"0:1a2b")", R"("instance":"0:1a:2b")"),
       "presets.json: " + second_item + ".instance: expected \"hex:hex\""},
      {"instance word too long",
       with(kDocument, R"("instance":"0:0")", R"("instance":"0:10000000000000000")"),
       "presets.json: " + first_item + ".instance: expected \"hex:hex\""},
      {"paint_raw short", with(kDocument, R"("paint_raw":"000c)", R"("paint_raw":"0c)"),
       "presets.json: presets[0].teams[0].paint_raw: expected 96 hexadecimal digits"},
      {"paint_raw empty", with(kDocument, kDayPaint, ""),
       "presets.json: presets[1].teams[1].paint_raw: expected 96 hexadecimal digits"},
      {"paint_raw not hex", with(kDocument, R"("paint_raw":"000c)", R"("paint_raw":"0x0c)"),
       "presets.json: presets[0].teams[0].paint_raw: expected 96 hexadecimal digits"},
      {"slot above 1000", with(kDocument, R"("slot":0,)", R"("slot":1001,)"),
       "presets.json: " + first_item + ".slot: expected a slot from 0 to 1000"},
      {"negative slot", with(kDocument, R"("slot":0,)", R"("slot":-1,)"),
       "presets.json: " + first_item + ".slot: expected a slot from 0 to 1000"},
      {"slots out of order", with(kDocument, R"("slot":0,)", R"("slot":2,)"),
       "presets.json: " + second_item +
           ".slot: expected a slot above 2 (items stand in slot order, one a slot)"},
      {"empty slot listed", with(kDocument, R"("product":23,)", R"("product":0,)"),
       "presets.json: " + first_item +
           ".product: expected a product id from 1 to 2147483647 (an empty slot has no item)"},
      {"paint beyond 32 bits", with(kDocument, R"("paint":0,)", R"("paint":2147483648,)"),
       "presets.json: " + first_item + ".paint: expected a 32-bit integer"},
      {"paint without a painted type", with(kDocument, R"("paint":0,)", R"("paint":3,)"),
       "presets.json: " + first_item + ".paint: expected 0: no type in types gives it"},
      {"a type not a string", with(kDocument, R"("types":[])", R"("types":[1])"),
       "presets.json: " + first_item + ".types[0]: expected a string"},
      {"primary not the paint block's", with(kDocument, R"("primary":12,)", R"("primary":13,)"),
       "presets.json: presets[0].teams[0].primary: expected 12, byte 1 of paint_raw (the game reads its "
       "colours "
       "from the paint block)"},
      {"finish not the paint block's", with(kDocument, R"("primary_finish":270,)", R"("primary_finish":7,)"),
       "presets.json: presets[0].teams[0].primary_finish: expected 270, bytes 8 to 11 of paint_raw (the game "
       "reads "
       "its colours from the paint block)"},
      {"garbage", garbage,
       "presets.json: not valid JSON at line 1, column 22: syntax error while parsing value - "
       "invalid string: ill-formed UTF-8 byte; last read: '\"\x80'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const sim::GarageLoad load = sim::load_garage_text(c.text, "presets.json");
    EXPECT_FALSE(load.game);
    // The error is compared whole, so a change to a path, a limit or the wording in the loader
    // needs the same change in the table.
    EXPECT_EQ(load.error, c.error);
    EXPECT_EQ(load.assumed, "");
  }
}

TEST(PresetsDocumentLoad, RefusesItemsThatDisagreeAboutOneCopy) {
  // The plugin writes every item naming an id from the one copy of that id.
  const std::string other_paint = with(
      kDocument,
      R"("paint":5,"team":0,"edition":0,"instance":"0:1a2b","types":["ProductAttribute_Painted_TA","ProductAttribute_Certified_TA","ProductAttribute_Painted_TA"]}],"primary":1,)",
      R"("paint":6,"team":0,"edition":0,"instance":"0:1a2b","types":["ProductAttribute_Painted_TA","ProductAttribute_Certified_TA","ProductAttribute_Painted_TA"]}],"primary":1,)");
  // The text sought runs on to primary 1 because the item itself reads the same in both presets;
  // the first is followed by primary 12, so only the second preset's paint becomes 6. The item
  // still has a painted type to give that paint, which leaves the clash with paint 5 as the reason
  // to refuse.
  const sim::GarageLoad load = sim::load_garage_text(other_paint, "presets.json");
  EXPECT_FALSE(load.game);
  EXPECT_EQ(load.error,
            "presets.json: presets[1].teams[1].items[1]: paint, team, edition or types differ from "
            "presets[0].teams[0].items[1], which names the same copy 0:1a2b");
}

}  // namespace
