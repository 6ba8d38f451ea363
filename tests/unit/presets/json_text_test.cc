/*
 * Checks the small writers that documents are put together from: JSON string escaping, the hex
 * form of a loadout's paint block, and decimal and hex numbers. Expected texts are written out in
 * full, and escaped strings also go through nlohmann's parser, so that an error shared by writer
 * and table would still show. The appending functions must leave what is already in the output
 * alone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "presets/json_text.h"
#include "presets/paint_block.h"

namespace presets {

namespace {

using namespace std::string_literals;

TEST(JsonEscape, EscapesQuoteBackslashAndControlBytesOnly) {
  struct Case {
    const char* name;
    std::string raw;
    std::string escaped;
  };
  // The s suffix gives the raw strings their full length; without it, a literal with a NUL inside
  // would end there and the bytes after it would go untested.
  const Case cases[] = {
      {"empty", "", ""},
      {"plain text and solidus stay", "Night run/2", "Night run/2"},
      {"quote and backslash", "a\"b\\c", "a\\\"b\\\\c"},
      {"every control byte in the \\u form, no short escapes",
       "\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f"
       "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f"s,
       "\\u0000\\u0001\\u0002\\u0003\\u0004\\u0005\\u0006\\u0007"
       "\\u0008\\u0009\\u000a\\u000b\\u000c\\u000d\\u000e\\u000f"
       "\\u0010\\u0011\\u0012\\u0013\\u0014\\u0015\\u0016\\u0017"
       "\\u0018\\u0019\\u001a\\u001b\\u001c\\u001d\\u001e\\u001f"},
      {"embedded NUL does not end the walk", "a\0b\"\n"s, "a\\u0000b\\\"\\u000a"},
      {"space and tilde border the control range", " ~", " ~"},
      {"DEL and UTF-8 pass unchanged", "\x7f\xc3\xa9\xe2\x9c\x93", "\x7f\xc3\xa9\xe2\x9c\x93"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(json_escape(c.raw), c.escaped);
    const auto parsed = nlohmann::json::parse("\"" + c.escaped + "\"", nullptr, false);
    ASSERT_TRUE(parsed.is_string());
    // Parsing must give back the raw bytes, which shows that the escaping loses nothing.
    EXPECT_EQ(parsed.get<std::string>(), c.raw);
  }
}

TEST(JsonEscape, ReplacesEachIllFormedUtf8SequenceAndKeepsWellFormedText) {
  // Once invalid bytes in a name were copied as they were, and strict JSON parsers refused the document.
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    const char* name;
    std::string raw;
    std::string escaped;
  };
  // A sequence cut off after a valid start gets one replacement for all its bytes: E2 82 before a
  // quote gives one, and the quote is then escaped as usual. Where the second byte can't follow
  // the first, each byte is replaced by itself: F4 90 80 80 gives four.
  const Case cases[] = {
      {"two, three and four bytes kept",
       "\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
       "\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
      {"bytes that begin nothing", "\xFF\xFE\x80", fffd + fffd + fffd},
      {"overlong slash", "\xC0\xAF", fffd + fffd},
      {"overlong three-byte form", "\xE0\x80\xAF", fffd + fffd + fffd},
      {"lone surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
      {"above U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
      {"cut-off sequence before ASCII, one replacement", "\xE2\x82\"x", fffd + "\\\"x"},
      {"cut-off four-byte sequence at the end", "a\xF0\x9F\x98", "a" + fffd},
      {"lead byte before a control byte", "\xC3\n", fffd + "\\u000a"},
      {"stray continuation between characters", "\xC3\xA9\xA9\xC3\xA9", "\xC3\xA9" + fffd + "\xC3\xA9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string escaped = json_escape(c.raw);
    EXPECT_EQ(escaped, c.escaped);
    // nlohmann's parser refuses ill-formed UTF-8 in a string.
    EXPECT_FALSE(nlohmann::json::parse("\"" + escaped + "\"", nullptr, false).is_discarded());
  }
}

TEST(JsonEscape, AppendKeepsWhatIsAlreadyThere) {
  std::string out = "{\"name\":\"";
  append_json_escaped(out, "x\"y");
  EXPECT_EQ(out, "{\"name\":\"x\\\"y");
}

// A loadout object's memory: sentinel bytes around the paint block catch a read off either end.
struct FakeLoadoutMemory {
  // 144 bytes before the block, 48 for the block and 8 after it.
  alignas(8) unsigned char bytes[200];
  // Taking the array by reference fixes its length at 48 and keeps sizeof block the size of the
  // array; as a pointer parameter it would give the size of a pointer.
  explicit FakeLoadoutMemory(const unsigned char (&block)[48]) {
    std::memset(bytes, 0xee, sizeof bytes);
    std::memcpy(bytes + 144, block, sizeof block);
  }
  // Valid as long as this object lives. The temporaries passed in the tests last until the end of
  // the whole expression, after the block has been read.
  std::uint64_t address() const { return reinterpret_cast<std::uintptr_t>(bytes); }
};

std::string paint_block_hex(const FakeLoadoutMemory& memory) {
  std::string out = "[";  // what stood before is kept
  append_paint_block_hex(out, read_paint_block(memory.address()));
  EXPECT_EQ(out.front(), '[');
  return out.substr(1);
}

TEST(PaintBlockHex, WritesBytes144To191AsLowerCaseHex) {
  unsigned char zeros[48] = {};
  // 48 bytes give 96 digits; a sentinel byte read by mistake would show up as "ee".
  EXPECT_EQ(paint_block_hex(FakeLoadoutMemory(zeros)), std::string(96, '0'));

  unsigned char stepped[48];
  // The last value is 47 * 5 = 235 (eb), so no byte wraps round and all 48 differ: a skipped or
  // swapped byte changes the text.
  for (int i = 0; i < 48; ++i) stepped[i] = static_cast<unsigned char>(i * 5);
  EXPECT_EQ(paint_block_hex(FakeLoadoutMemory(stepped)),
            "00050a0f14191e23282d32373c41464b50555a5f64696e73787d82878c91969b"
            "a0a5aaafb4b9bec3c8cdd2d7dce1e6eb");

  unsigned char edges[48] = {0x01, 0xab};
  edges[47] = 0xf0;
  const std::string text = paint_block_hex(FakeLoadoutMemory(edges));
  EXPECT_EQ(text.substr(0, 4), "01ab");
  // Digits 92 to 95 are bytes 46 and 47, the zero and the f0 at the very end of the block.
  EXPECT_EQ(text.substr(92), "00f0");
}

TEST(JsonNumbers, DecimalIsSigned32AndHexIsBareLowerCase) {
  struct Case {
    const char* name;
    std::int32_t decimal;
    std::uint64_t hex;
    const char* expected;
  };
  const Case cases[] = {
      {"zero", 0, 0, "0|0"},
      {"small", 7, 255, "7|ff"},
      {"multi-digit, no leading zeros", 1234, 0x1a2b, "1234|1a2b"},
      {"limits", INT32_MIN, UINT64_MAX, "-2147483648|ffffffffffffffff"},
      {"largest int, top bit of the word", INT32_MAX, 0x8000000000000000u, "2147483647|8000000000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out;
    append_decimal(out, c.decimal);
    out += '|';
    // Sixteen digits are enough for 64 bits, as the limits row uses them all. There is no room for
    // a terminating zero, so append relies on what write_hex returns to know where the digits end.
    char hex[16];
    out.append(hex, write_hex(hex, c.hex));
    EXPECT_EQ(out, c.expected);
  }
}

}  // namespace

}  // namespace presets
