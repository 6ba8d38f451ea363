#include "plugin/write_presets_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "presets/presets_document.h"
#include "pluginsdk/sim/console.h"
#include "pluginsdk/sim/game_control.h"
#include "pluginsdk/sim/garage.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* written_line =
    "Liverydock: wrote your presets to liverydock\\presets.json in BakkesMod's data folder.";
constexpr const char* not_written_start =
    "Liverydock: couldn't write liverydock\\presets.json in BakkesMod's data folder: ";
constexpr const char* not_loaded_body = R"({"error":"The game hasn't loaded your presets yet."})";

constexpr const char* garage = R"({
  "products": {"23": 0},
  "owned": [{"product": 23, "instance": "0:1a2b", "attributes": [{"type": "ProductAttribute_Painted_TA", "value": 5}]}],
  "presets": [{"name": "Say \"hi\"", "teams": [{"products": [23], "instances": ["0:1a2b"], "primary": 12}, null]}],
  "equipped": 0
})";

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out << bytes;
}

// Every entry under `folder`, as paths relative to it, sorted.
std::vector<std::string> tree(const fs::path& folder) {
  std::vector<std::string> entries;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    entries.push_back(fs::relative(entry.path(), folder).generic_string());
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

class WritePresetsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    data_ = fs::temp_directory_path() /
            ("liverydock-plugin-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             std::to_string(counter++) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(data_);
    fs::create_directories(data_);
    sim::GarageLoad load = sim::load_garage_text(garage, "garage.json");
    ASSERT_TRUE(load.game) << load.error;
    game_ = std::move(load.game);
    sim::set_data_folder(*game_, data_);
    wrapper_ = sim::game_wrapper(*game_);
    console_ = sim::make_console([this](const std::string& line) { lines_.push_back(line); });
    cvars_ = sim::console_wrapper(*console_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(data_, ignored);
  }

  void run_command() { write_presets_file(&wrapper_, cvars_); }
  fs::path target() const { return data_ / "liverydock" / "presets.json"; }

  fs::path data_;
  sim::GamePtr game_;
  GameWrapper wrapper_;
  sim::ConsolePtr console_;
  CVarManagerWrapper cvars_;
  std::vector<std::string> lines_;
};

TEST_F(WritePresetsFile, WritesExactlyTheDocumentIntoANewSubfolder) {
  const std::string document = presets_document(&wrapper_).body;
  run_command();
  EXPECT_EQ(read_file(target()), document);
  EXPECT_EQ(lines_, std::vector<std::string>{written_line});
  EXPECT_EQ(tree(data_), (std::vector<std::string>{"liverydock", "liverydock/presets.json"}));
}

TEST_F(WritePresetsFile, RewritesTheFileAndWritesTheNotLoadedAnswerLikeAnyDocument) {
  run_command();
  ASSERT_GT(read_file(target()).size(), std::string(not_loaded_body).size());

  // The shorter second document replaces the first whole: nothing appended, nothing left over.
  sim::set_presets_available(*game_, false);
  run_command();
  EXPECT_EQ(read_file(target()), not_loaded_body);
  EXPECT_EQ(lines_, (std::vector<std::string>{written_line, written_line}));
  EXPECT_EQ(tree(data_), (std::vector<std::string>{"liverydock", "liverydock/presets.json"}));
}

TEST_F(WritePresetsFile, ReportsAFileInThePlaceOfTheFolderAndLeavesNothingBehind) {
  // Once the command logged success although nothing had been written.
  write_file(data_ / "liverydock", "in the way");
  run_command();
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0].rfind(not_written_start, 0), 0u) << lines_[0];
  EXPECT_GT(lines_[0].size(), std::string(not_written_start).size() + 1) << "no reason given";
  EXPECT_EQ(lines_[0].back(), '.');
  EXPECT_EQ(tree(data_), std::vector<std::string>{"liverydock"});
  EXPECT_EQ(read_file(data_ / "liverydock"), "in the way");
}

TEST_F(WritePresetsFile, KeepsTheOldFileWhenTheNewOneCannotBeWritten) {
  // Once a failed write left an existing presets.json empty.
  fs::create_directories(target().parent_path());
  write_file(target(), "old document");
  fs::create_directories(data_ / "liverydock" / "presets.json.tmp");  // the temporary file can't be made
  run_command();
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0].rfind(not_written_start, 0), 0u) << lines_[0];
  EXPECT_EQ(read_file(target()), "old document");
}

}  // namespace
