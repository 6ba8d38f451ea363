/*
 * Runs write_presets_file, the work of a console command, against a simulated game and console, in
 * a data folder the fixture makes anew for each test. A run is judged by the lines it logs and by
 * the files found in that folder afterwards. The rule behind the tests is that presets.json is
 * either replaced whole by a good document or left as it was, with one line giving the reason, and
 * that no temporary file of the command's own stays behind.
 */
#include "plugin/write_presets_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "plugin/new_file.h"
#include "pluginsdk/sim/console.h"
#include "pluginsdk/sim/game_control.h"
#include "pluginsdk/sim/garage.h"
#include "presets/presets_document.h"

namespace plugin {

namespace fs = std::filesystem;

namespace {

constexpr const char* written_line =
    "Liverydock: wrote your presets to liverydock\\presets.json in BakkesMod's data folder.";
// Only the fixed start of the line: tests that know the reason append it with the closing full
// stop, the others compare just this part.
constexpr const char* not_written_start =
    "Liverydock: couldn't write liverydock\\presets.json in BakkesMod's data folder: ";
// Used for its length: a good export must be longer than this, so an error document in the file
// cannot pass for one.
constexpr const char* not_loaded_body = R"({"error":"The game hasn't loaded your presets yet."})";

// The quotation marks in the name make the bytes depend on JSON escaping, and the preset refers to
// its painted copy by instance id.
constexpr const char* garage = R"({
  "products": {"23": 0},
  "owned": [{"product": 23, "instance": "0:1a2b", "attributes": [{"type": "ProductAttribute_Painted_TA", "value": 5}]}],
  "presets": [{"name": "Say \"hi\"", "teams": [{"products": [23], "instances": ["0:1a2b"], "primary": 12}, null]}],
  "equipped": 0
})";

std::string read_file(const fs::path& file) {
  // Binary mode keeps line ends untranslated, so comparisons are byte for byte. A file that cannot
  // be opened reads as empty text.
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out << bytes;
}

// Every entry under `folder`, as paths relative to it, sorted.
std::vector<std::string> tree(const fs::path& folder) {
  // Directory order is unspecified, hence the sort, and generic_string gives forward slashes on
  // every platform, so the expected lists hold everywhere.
  std::vector<std::string> entries;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    entries.push_back(fs::relative(entry.path(), folder).generic_string());
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

// Holds the game, console and data folder of one test. Members are destroyed in reverse order, so
// each wrapper goes before the game or console it was made from.
class WritePresetsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The counter separates tests run in one process; the test's name separates those run in
    // processes of their own.
    static std::atomic<int> counter{0};
    data_ =
        fs::temp_directory_path() /
        ("liverydock-plugin-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
         std::to_string(counter++) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Leftovers of an earlier run under the same name would show up in tree().
    fs::remove_all(data_);
    fs::create_directories(data_);
    sim::GarageLoad load = sim::load_garage_text(garage, "garage.json");
    ASSERT_TRUE(load.game) << load.error;
    game_ = std::move(load.game);
    sim::set_data_folder(*game_, data_);
    wrapper_.emplace(sim::game_wrapper(*game_));
    // Logged lines collect in lines_ in the order they arrive. The callback holds `this`, so it is
    // valid only while the fixture lives.
    console_ = sim::make_console([this](const std::string& line) { lines_.push_back(line); });
    cvars_.emplace(sim::console_wrapper(*console_));
  }
  void TearDown() override {
    std::error_code ignored;
    // This overload reports a failure through the error code instead of throwing, so an incomplete
    // clean-up does not fail the test.
    fs::remove_all(data_, ignored);
  }

  // Without a builder the command writes the same bytes as presets::presets_document; a test
  // passes its own builder to make that step fail.
  void run_command(PresetsDocumentBuilder build = nullptr) { write_presets_file(&*wrapper_, *cvars_, build); }
  fs::path target() const { return data_ / "liverydock" / "presets.json"; }

  fs::path data_;
  sim::GamePtr game_;
  std::optional<GameWrapper> wrapper_;  // made in SetUp: a game handle has no empty state
  sim::ConsolePtr console_;
  std::optional<CVarManagerWrapper> cvars_;
  std::vector<std::string> lines_;
};

TEST_F(WritePresetsFile, WritesExactlyTheDocumentIntoANewSubfolder) {
  const std::string document = presets::presets_document(&*wrapper_).body;
  run_command();
  EXPECT_EQ(read_file(target()), document);
  EXPECT_EQ(lines_, std::vector<std::string>{written_line});
  EXPECT_EQ(tree(data_), (std::vector<std::string>{"liverydock", "liverydock/presets.json"}));
}

TEST_F(WritePresetsFile, RewritesTheFileButKeepsTheLastGoodOneWhileTheGameHasNotLoaded) {
  // Once a command run before the game had loaded replaced a good export with an error document.
  sim::set_presets_available(*game_, false);
  run_command();
  EXPECT_EQ(lines_.back(), std::string(not_written_start) + "the game hasn't loaded your presets yet.");
  EXPECT_FALSE(fs::exists(target()));

  sim::set_presets_available(*game_, true);
  run_command();
  const std::string good = read_file(target());
  ASSERT_GT(good.size(), std::string(not_loaded_body).size());
  EXPECT_EQ(lines_.back(), written_line);

  // With false the inventory is missing and the presets are there, with true the reverse: either
  // one missing is enough to keep the good file.
  for (const bool inventory : {false, true}) {
    SCOPED_TRACE(inventory ? "presets missing" : "inventory missing");
    sim::set_inventory_available(*game_, inventory);
    sim::set_presets_available(*game_, !inventory);
    run_command();
    EXPECT_EQ(read_file(target()), good);
    EXPECT_EQ(lines_.back(), std::string(not_written_start) + "the game hasn't loaded your presets yet.");
  }
  EXPECT_EQ(tree(data_), (std::vector<std::string>{"liverydock", "liverydock/presets.json"}));

  // A shorter document replaces a longer one whole: nothing appended, nothing left over.
  sim::set_inventory_available(*game_, true);
  sim::set_presets_available(*game_, true);
  write_file(target(), good + good);
  run_command();
  EXPECT_EQ(read_file(target()), good);
}

TEST_F(WritePresetsFile, AFailureBuildingTheDocumentIsToldOnTheLineAndKeepsTheFile) {
  // Once std::bad_alloc left the console callback and ended the development host.
  fs::create_directories(target().parent_path());
  write_file(target(), "old document");
  struct Case {
    const char* name;
    PresetsDocumentBuilder build;
    const char* reason;
  };
  // Only running out of memory has a reason of its own. Another standard exception and a thrown
  // int share the general one, and the exception's own text, "basic_string", does not reach the
  // player.
  const Case cases[] = {
      {"out of memory", [](GameWrapper*) -> http::Response { throw std::bad_alloc(); }, "not enough memory"},
      {"length error", [](GameWrapper*) -> http::Response { throw std::length_error("basic_string"); },
       "the plugin failed"},
      {"not a standard exception", [](GameWrapper*) -> http::Response { throw 7; }, "the plugin failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lines_.clear();
    run_command(c.build);
    EXPECT_EQ(lines_, std::vector<std::string>{std::string(not_written_start) + c.reason + "."});
    EXPECT_EQ(read_file(target()), "old document");
  }
}

TEST_F(WritePresetsFile, GarageOfOnePresetAndMillionsOfNullsIsWritten) {
  // Once the document reserved room for every entry of the preset array as large as the first preset:
  // about 40 GB here, so GET /presets answered 500 and the command threw std::bad_alloc.
  const std::string name(32768, 'n');
  std::string text = R"({"presets":[{"name":")" + name + R"(","teams":[null,null]})";
  const int nulls = 1'000'000;
  // Each round adds the 5 characters of ",null" and the end adds 2, so 5,000,002 characters are
  // reserved beyond the start and the loop never reallocates.
  text.reserve(text.size() + 5 * nulls + 2);
  for (int i = 0; i < nulls; ++i) text += ",null";
  text += "]}";
  sim::GarageLoad load = sim::load_garage_text(text, "garage.json");
  ASSERT_TRUE(load.game) << load.error;
  // The fixture's data folder setting and wrapper belong to the game replaced here, so both are
  // set up again before the command runs; the console stays.
  game_ = std::move(load.game);
  sim::set_data_folder(*game_, data_);
  wrapper_ = sim::game_wrapper(*game_);

  // The null entries leave no trace in the document, and "equipped" is false because this garage
  // names no equipped preset.
  const std::string expected =
      R"({"presets":[{"name":")" + name + R"(","equipped":false,"teams":[null,null]}]})";
  const http::Response document = presets::presets_document(&*wrapper_);
  EXPECT_EQ(document.status, 200);
  EXPECT_EQ(document.body, expected);
  run_command();
  EXPECT_EQ(lines_, std::vector<std::string>{written_line});
  EXPECT_EQ(read_file(target()), expected);
}

TEST_F(WritePresetsFile, ReportsAFileInThePlaceOfTheFolderAndLeavesNothingBehind) {
  // Once the command logged success although nothing had been written.
  write_file(data_ / "liverydock", "in the way");
  run_command();
  // Must hold before lines_[0] is read.
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0].rfind(not_written_start, 0), 0u) << lines_[0];
  // The start and a lone full stop would be exactly one character longer than the start, so a
  // larger size means that there is some reason between them.
  EXPECT_GT(lines_[0].size(), std::string(not_written_start).size() + 1) << "no reason given";
  EXPECT_EQ(lines_[0].back(), '.');
  EXPECT_EQ(tree(data_), std::vector<std::string>{"liverydock"});
  EXPECT_EQ(read_file(data_ / "liverydock"), "in the way");
}

TEST_F(WritePresetsFile, KeepsTheOldFileWhenTheNewOneCannotTakeItsPlace) {
  // A non-empty folder named presets.json: the temporary file is written but cannot be renamed over it.
  fs::create_directories(target() / "inside");
  run_command();
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0].rfind(not_written_start, 0), 0u) << lines_[0];
  // Just the folders that were there before: the temporary file is removed when the rename fails.
  EXPECT_EQ(tree(data_), (std::vector<std::string>{"liverydock", "liverydock/presets.json",
                                                   "liverydock/presets.json/inside"}));
}

TEST_F(WritePresetsFile, APlantedTemporaryLinkIsNotFollowed) {
  // Once a link named presets.json.tmp made the command write into the link's target outside the
  // folder and then rename the link over presets.json.
  fs::create_directories(target().parent_path());
  const fs::path outside = data_ / "outside.txt";
  write_file(outside, "not the plugin's");
  std::error_code error;
  fs::create_symlink(outside, data_ / "liverydock" / "presets.json.tmp", error);
  // Creating a link can need rights the user lacks, as on Windows, so the test is skipped there
  // rather than failed.
  if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();

  run_command();
  // The occupied name does not stop the command: the document still reaches presets.json as a file
  // of its own, and the link stays where it was.
  EXPECT_EQ(lines_, std::vector<std::string>{written_line});
  EXPECT_EQ(read_file(outside), "not the plugin's");
  EXPECT_TRUE(fs::is_symlink(data_ / "liverydock" / "presets.json.tmp"));
  EXPECT_FALSE(fs::is_symlink(target()));
  EXPECT_EQ(read_file(target()), presets::presets_document(&*wrapper_).body);

  // The exclusive creation itself refuses the link's name and leaves its target alone.
  const NewFileWrite through_link = write_new_file(data_ / "liverydock" / "presets.json.tmp", "x");
  EXPECT_FALSE(through_link.ok);
  // Sets a name already in use apart from other failures, which ok alone would not tell.
  EXPECT_TRUE(through_link.name_taken) << through_link.reason;
  EXPECT_EQ(read_file(outside), "not the plugin's");
}

}  // namespace

}  // namespace plugin
