/*
 * Tests the parser for the text form of a preset, which has one name line, then color and item
 * lines in any order. Accepted texts are parsed and written back as one line by describe, so a
 * table row can state the complete result; refused texts must leave ok false and no name or items.
 * The number reader is tested directly at the end, on single fields with their bounds. Most
 * refused rows differ from a valid text in one detail, so each pins down one rule.
 */
#include "presets/site_preset.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace presets {

namespace {

using namespace std::string_literals;

// The parsed preset in one line per field group, so a table row can state all of it at once.
std::string describe(const SitePreset& preset) {
  // Colors are written before items, by team, whatever their order in the text. A row therefore
  // can't show where a color line stood, only that it was taken.
  std::string out = "name " + preset.name;
  for (std::size_t team = 0; team < 2; ++team) {
    const TeamColors& c = preset.colors[team];
    // A team without a color line is left out, which keeps "no colors given" distinct from colors
    // 0 and 0.
    if (c.given) {
      out +=
          "|color " + std::to_string(team) + ' ' + std::to_string(c.primary) + ' ' + std::to_string(c.accent);
    }
  }
  for (const SitePresetItem& i : preset.items) {
    out += "|item " + std::to_string(i.team) + ' ' + std::to_string(i.slot) + ' ' +
           std::to_string(i.product) + ' ' + std::to_string(i.paint) + ' ' + std::to_string(i.team_edition) +
           ' ' + std::to_string(i.edition);
  }
  return out;
}

// The slot wraps at 64, so with 65 lines the last one has slot 0 and is valid by itself. Only the
// number of items can then be the reason for refusing the text.
std::string item_lines(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += "item 0 " + std::to_string(i % 64) + " 1000 0 0 0\n";
  return out;
}

// A text needs at least one item to be accepted, so rows about names or colors add this one.
const std::string kItem = "item 0 0 23 0 0 0\n";

std::string repeat(const std::string& text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

struct AcceptCase {
  const char* name;
  std::string text;
  std::string parsed;  // describe() of the result
};

TEST(ParseSitePreset, AcceptedTexts) {
  // 31 bytes, one short of the 32-byte limit for names, so that a two-byte character after it lies
  // across the cut.
  const std::string a31(31, 'a');
  // The name rows fix the order of steps: replace ill-formed UTF-8, drop control bytes, trim
  // spaces, cut to 32 bytes. For C3 01 A9, dropping 01 first would join C3 and A9 into a valid
  // character; replacing first gives two U+FFFD. Eleven replacements take 33 bytes, so 10 remain,
  // 30 bytes. After 30 letters a two-byte character ends exactly at 32 and stays, while a
  // four-byte one would reach 34 and goes whole. A space bared by the cut stays, as trimming is
  // over by then.
  const AcceptCase cases[] = {
      {"the site's example",
       "name Night run\ncolor 0 12 35\nitem 0 0 23 0 0 0\nitem 0 3 0 0 0 0\nitem 1 -1 4524 7 0 0\n",
       "name Night run|color 0 12 35|item 0 0 23 0 0 0|item 0 3 0 0 0 0|item 1 -1 4524 7 0 0"},
      {"CR LF line ends", "name A\r\ncolor 1 1 2\r\nitem 0 0 23 0 0 0\r\n",
       "name A|color 1 1 2|item 0 0 23 0 0 0"},
      {"mixed ends, last line unterminated", "name A\r\nitem 0 0 23 0 0 0\nitem 1 2 5 0 0 0",
       "name A|item 0 0 23 0 0 0|item 1 2 5 0 0 0"},
      {"blank and CR-only lines anywhere", "\n\r\n\nname A\n\r\n" + kItem + "\n\n",
       "name A|item 0 0 23 0 0 0"},
      {"color line after items", "name A\n" + kItem + "color 0 255 0\n",
       "name A|color 0 255 0|item 0 0 23 0 0 0"},
      {"second color line for a team wins", "name A\ncolor 1 1 1\n" + kItem + "color 1 9 8\n",
       "name A|color 1 9 8|item 0 0 23 0 0 0"},
      {"runs of spaces between fields", "name A\nitem  0   5 1000 0 0 0\ncolor   0  7   8\n",
       "name A|color 0 7 8|item 0 5 1000 0 0 0"},
      {"leading zeros and minus zero", "name A\nitem -0 007 0023 00 0 0\n", "name A|item 0 7 23 0 0 0"},
      {"every field at its upper bound", "name A\nitem 1 63 999999 999999 999999 999999\ncolor 1 255 255\n",
       "name A|color 1 255 255|item 1 63 999999 999999 999999 999999"},
      {"clearing with a slot", "name A\nitem 0 3 0 0 0 0\n", "name A|item 0 3 0 0 0 0"},

      {"name trimmed, inner space kept", "name     Night run   \n" + kItem,
       "name Night run|item 0 0 23 0 0 0"},
      {"control bytes and DEL dropped from name", "name N\ti\x01g\x7Fh\0t\rx\n"s + kItem,
       "name Nightx|item 0 0 23 0 0 0"},
      {"CR before LF is not part of the name", "name A \r\n" + kItem, "name A|item 0 0 23 0 0 0"},
      {"ill-formed UTF-8 becomes U+FFFD, well-formed kept", "name \xC3\xA9\xFF\x80\n" + kItem,
       "name \xC3\xA9\xEF\xBF\xBD\xEF\xBF\xBD|item 0 0 23 0 0 0"},
      {"replaced before control bytes are dropped", "name \xC3\x01\xA9\n" + kItem,
       "name \xEF\xBF\xBD\xEF\xBF\xBD|item 0 0 23 0 0 0"},
      {"replacements count toward the cut, never split", "name " + std::string(11, '\xFF') + "\n" + kItem,
       "name " + repeat("\xEF\xBF\xBD", 10) + "|item 0 0 23 0 0 0"},
      {"40-byte name cut to 32", "name " + std::string(40, 'x') + "\n" + kItem,
       "name " + std::string(32, 'x') + "|item 0 0 23 0 0 0"},
      {"two-byte character across the cut dropped whole", "name " + a31 + "\xC3\xA9zz\n" + kItem,
       "name " + a31 + "|item 0 0 23 0 0 0"},
      {"two-byte character ending at the cut kept", "name " + std::string(30, 'a') + "\xC3\xA9zz\n" + kItem,
       "name " + std::string(30, 'a') + "\xC3\xA9|item 0 0 23 0 0 0"},
      {"four-byte character across the cut dropped whole",
       "name " + std::string(30, 'a') + "\xF0\x9F\x98\x80\n" + kItem,
       "name " + std::string(30, 'a') + "|item 0 0 23 0 0 0"},
      {"cut lays bare a space, no second trim", "name " + a31 + " bbbb\n" + kItem,
       "name " + a31 + " |item 0 0 23 0 0 0"},
  };
  for (const AcceptCase& c : cases) {
    SCOPED_TRACE(c.name);
    const SitePreset preset = parse_site_preset(c.text);
    // Stops at the first text that is refused, since there would be no parsed preset to describe.
    ASSERT_TRUE(preset.ok);
    EXPECT_EQ(describe(preset), c.parsed);
  }
}

// 64 items is the most a text may have; the refused table has the same text with 65.
TEST(ParseSitePreset, SixtyFourItemsKeepTheirOrder) {
  const SitePreset preset = parse_site_preset("name A\n" + item_lines(64));
  ASSERT_TRUE(preset.ok);
  ASSERT_EQ(preset.items.size(), 64u);
  // item_lines numbers the slots 0 to 63 in order, so slot i at position i shows that nothing was
  // sorted or lost.
  for (std::size_t i = 0; i < 64; ++i) EXPECT_EQ(preset.items[i].slot, static_cast<std::int32_t>(i));
}

struct RefuseCase {
  const char* name;
  std::string text;
};

TEST(ParseSitePreset, RefusedTexts) {
  // Many rows sit just past a limit: slot 64, product 1000000, color 256. Slot -1 is allowed for a
  // real product but not with product 0, which clears a slot and so has to name one. One CR before
  // the line feed belongs to the line end; a second one is stray text. The rows with NUL need the
  // s suffix, because a plain literal would end at the NUL when made into a string.
  const RefuseCase cases[] = {
      {"empty body", ""},
      {"blank lines only", "\n\r\n\n"},
      {"name line only", "name A\n"},
      {"name and color, no item", "name A\ncolor 0 1 2\n"},
      {"item before the name", kItem + "name A\n"},
      {"color before the name", "color 0 1 2\nname A\n" + kItem},
      {"space before the name keyword", " name A\n" + kItem},
      {"capital N", "Name A\n" + kItem},
      {"name keyword without its space", "name\n" + kItem},
      {"name of spaces only", "name    \n" + kItem},
      {"name of control bytes only", "name \t\x01\x7F\n" + kItem},
      {"second name line", "name A\n" + kItem + "name B\n"},
      {"second name line right after the first", "name A\nname B\n" + kItem},
      {"unknown keyword", "name A\n" + kItem + "paint 0 1 2\n"},
      {"colors with an s", "name A\n" + kItem + "colors 0 1 2\n"},
      {"upper-case item", "name A\nITEM 0 0 23 0 0 0\n"},
      {"space before item keyword", "name A\n item 0 0 23 0 0 0\n"},
      {"line of spaces", "name A\n" + kItem + "   \n"},
      {"NUL line at the end", "name A\n" + kItem + "\0"s},
      {"NUL inside an item line", "name A\nitem 0 0 23\0 0 0 0\n"s},
      {"tab between numbers", "name A\nitem 0\t0 23 0 0 0\n"},
      {"item keyword followed by a tab", "name A\nitem\t0 0 23 0 0 0\n"},
      {"clearing without a slot", "name A\nitem 0 -1 0 0 0 0\n"},
      {"team 2", "name A\nitem 2 0 23 0 0 0\n"},
      {"team -1", "name A\nitem -1 0 23 0 0 0\n"},
      {"slot 64", "name A\nitem 0 64 23 0 0 0\n"},
      {"slot -2", "name A\nitem 0 -2 23 0 0 0\n"},
      {"product 1000000", "name A\nitem 0 0 1000000 0 0 0\n"},
      {"negative paint", "name A\nitem 0 0 23 -1 0 0\n"},
      {"edition 1000000", "name A\nitem 0 0 23 0 0 1000000\n"},
      {"color id 256", "name A\n" + kItem + "color 0 256 0\n"},
      {"color team 2", "name A\n" + kItem + "color 2 1 1\n"},
      {"plus sign", "name A\nitem +0 0 23 0 0 0\n"},
      {"lone minus", "name A\nitem 0 - 23 0 0 0\n"},
      {"double minus", "name A\nitem 0 --1 23 0 0 0\n"},
      {"letters after digits", "name A\nitem 0 0 12a 0 0 0\n"},
      {"decimal point", "name A\nitem 0 0 1.5 0 0 0\n"},
      {"comma", "name A\nitem 0 0 3,4 0 0 0\n"},
      {"eleven digits", "name A\nitem 0 0 12345678901 0 0 0\n"},
      {"just past int32", "name A\nitem 0 0 2147483648 0 0 0\n"},
      {"just below int32", "name A\nitem 0 -2147483649 23 0 0 0\n"},
      {"color line with trailing space", "name A\n" + kItem + "color 0 1 2 \n"},
      {"color line with two numbers", "name A\n" + kItem + "color 0 1\n"},
      {"item with a seventh number", "name A\nitem 0 0 23 0 0 0 0\n"},
      {"item with five numbers", "name A\nitem 0 0 23 0 0\n"},
      {"item with trailing space", "name A\nitem 0 0 23 0 0 0 \n"},
      {"item with trailing CR CR", "name A\nitem 0 0 23 0 0 0\r\r\n"},
      {"65 items", "name A\n" + item_lines(65)},
  };
  // Some rows have a valid name and item before the bad line, so the checks below also show that
  // what was already read is thrown away.
  for (const RefuseCase& c : cases) {
    SCOPED_TRACE(c.name);
    const SitePreset preset = parse_site_preset(c.text);
    EXPECT_FALSE(preset.ok);
    // Nothing of a refused text survives.
    EXPECT_TRUE(preset.name.empty());
    EXPECT_TRUE(preset.items.empty());
  }
}

// One call of the number reader: the text, the inclusive bounds, and the value and remaining text
// expected. In refused rows value and rest are placeholders that are not compared.
struct NumberCase {
  const char* name;
  std::string_view line;
  std::int32_t min;
  std::int32_t max;
  bool ok;
  std::int32_t value;
  std::string_view rest;
};

TEST(ReadBoundedInt, ReadsOneFieldAndAdvances) {
  // The limit is on the value, not on the number of digits: 21 digits that are mostly leading
  // zeros give 1, while 2147483648 is refused even with the widest bounds. Spaces before a number
  // are skipped, a tab is not. A number has to end at a space or at the end of the view, so "1"
  // followed by a tab is refused as well.
  const NumberCase cases[] = {
      {"leading spaces skipped, rest kept", "   42 7", 0, 100, true, 42, " 7"},
      {"end of line after digits", "5", 0, 9, true, 5, ""},
      {"lowest int32 with wide bounds", "-2147483648", INT32_MIN, INT32_MAX, true, INT32_MIN, ""},
      {"highest int32", "2147483647", INT32_MIN, INT32_MAX, true, INT32_MAX, ""},
      {"many leading zeros do not overflow", "000000000000000000001", 0, 9, true, 1, ""},
      {"min bound inclusive", "-1 x", -1, 63, true, -1, " x"},
      {"below min", "-2", -1, 63, false, 0, ""},
      {"above max", "64", -1, 63, false, 0, ""},
      {"empty view", "", 0, 9, false, 0, ""},
      {"spaces only", "   ", 0, 9, false, 0, ""},
      {"tab is not skipped", "\t1", 0, 9, false, 0, ""},
      {"tab after digits", "1\t", 0, 9, false, 0, ""},
      {"overflow by one", "2147483648", INT32_MIN, INT32_MAX, false, 0, ""},
      {"underflow by one", "-2147483649", INT32_MIN, INT32_MAX, false, 0, ""},
      {"huge number", "99999999999999999999999", INT32_MIN, INT32_MAX, false, 0, ""},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The reader moves the view past what it has read, so it gets a copy and the table row stays
    // as it is.
    std::string_view line = c.line;
    std::int32_t out = 0;
    ASSERT_EQ(read_bounded_int(line, out, c.min, c.max), c.ok);
    // Value and remaining text are compared only after success; the test promises nothing about
    // either after a refusal, so callers should look at the result first.
    if (c.ok) {
      EXPECT_EQ(out, c.value);
      EXPECT_EQ(line, c.rest);
    }
  }
}

}  // namespace

}  // namespace presets
