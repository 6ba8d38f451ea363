// Names holding ill-formed UTF-8, imported from the site or held by the game: every document the
// plugin writes must still pass a strict UTF-8 JSON parser, and well-formed names stay as they are.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "bakkesmod/wrappers/arraywrapper.h"
#include "bakkesmod/wrappers/items/LoadoutSaveWrapper.h"
#include "bakkesmod/wrappers/items/LoadoutSetWrapper.h"
#include "bakkesmod/wrappers/items/LoadoutWrapper.h"
#include "import_test_support.h"
#include "pluginsdk/sim/game_control.h"
#include "presets/import_preset.h"
#include "presets/presets_document.h"

namespace presets {

namespace {

const std::string kFffd = "\xEF\xBF\xBD";

struct NameCase {
  const char* name;
  std::string raw;
  std::string kept;  // what the documents show
};

const NameCase kNames[] = {
    {"bytes that begin nothing", "\xFF\xFE\x80", kFffd + kFffd + kFffd},
    {"overlong slash", "a\xC0\xAF", "a" + kFffd + kFffd},
    {"lone surrogate", "\xED\xA0\x80z", kFffd + kFffd + kFffd + "z"},
    {"cut-off character at the end", "Night \xE2\x82", "Night " + kFffd},
    {"plain ASCII unchanged", "Night run", "Night run"},
    {"well-formed UTF-8 unchanged", "Caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80",
     "Caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80"},
};

const char* const kGarage = R"({
  "products": {"23": 0},
  "slots": [{"index": 0, "default": 23}],
  "unlocked": [23],
  "presets": [{"name": "Old", "teams": [{"products": [23]}, null]}],
  "equipped": 0
})";

// The document parsed by nlohmann, which refuses ill-formed UTF-8; null (and a failure) when refused.
nlohmann::json parse_strictly(const std::string& text) {
  nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
  EXPECT_FALSE(parsed.is_discarded()) << "not valid UTF-8 JSON: " << text;
  return parsed.is_discarded() ? nlohmann::json() : parsed;
}

TEST(IllFormedNames, ImportedNamesAreCleanedInTheReportAndTheDocument) {
  for (const NameCase& c : kNames) {
    SCOPED_TRACE(c.name);
    sim::GarageLoad load = sim::load_garage_text(kGarage, "garage.json");
    ASSERT_TRUE(load.game) << load.error;
    GameWrapper game = sim::game_wrapper(*load.game);

    const http::Response report = import_preset(&game, "name " + c.raw + "\nitem 0 0 23 0 0 0\n");
    ASSERT_EQ(report.status, 200) << report.body;
    EXPECT_EQ(parse_strictly(report.body).value("name", ""), c.kept);

    const http::Response document = presets_document(&game);
    ASSERT_EQ(document.status, 200);
    const nlohmann::json presets = parse_strictly(document.body);
    ASSERT_TRUE(presets.is_object());
    EXPECT_EQ(presets["presets"][0]["name"], c.kept);
  }
}

TEST(IllFormedNames, NamesHeldByTheGameAreExportedAsValidText) {
  for (const NameCase& c : kNames) {
    SCOPED_TRACE(c.name);
    sim::GarageLoad load = sim::load_garage_text(kGarage, "garage.json");
    ASSERT_TRUE(load.game) << load.error;
    GameWrapper game = sim::game_wrapper(*load.game);
    game.GetUserLoadoutSave().GetPresets().Get(0).Rename(c.raw);  // the game keeps any bytes

    const nlohmann::json presets = parse_strictly(presets_document(&game).body);
    ASSERT_TRUE(presets.is_object());
    EXPECT_EQ(presets["presets"][0]["name"], c.kept);
  }
}

}  // namespace

}  // namespace presets
