// The preset import as the game thread runs it for POST /import: 64 items against a generated garage
// of 5,000 owned copies with 3 attributes each (the goal: under 0.5 ms), and the reject path of an
// unreadable text. Each import adds a preset; the generated garage has room for 50 more, so the game
// is loaded again, outside the timed part, after every 50 imports.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bakkesmod/wrappers/items/ItemsWrapper.h"
#include "garage_generator.h"
#include "pluginsdk/sim/garage.h"
#include "presets/import_preset.h"
#include "presets/item_attributes.h"

namespace {

constexpr std::uint32_t kSeed = 20240611;
constexpr int kRoomForPresets = 50;  // what the generator leaves below the preset limit

constexpr int kSlots = 32;
const GarageShape kShape{kSeed, 5000, 50, kSlots, 3};

const std::string& garage_text() {
  static const std::string text = make_garage_json(kShape);
  return text;
}

// 64 item lines, one for each of the 32 slots of both teams, a quarter of each kind: an owned copy in
// its slot with its own attributes, an owned copy placed by the game (no slot), an unlocked product, a
// cleared slot. Owned copies are read through the SDK; the generator gives product
// 1000 * (slot + 1) + n to slot `slot` and unlocks n = 900..904 in every slot.
std::string import_text(GameWrapper game) {
  ItemsWrapper items = game.GetItemsWrapper();
  ArrayWrapper<OnlineProductWrapper> owned = items.GetOwnedProducts();
  std::vector<OnlineProductWrapper> copy_in_slot(std::size_t{kSlots}, OnlineProductWrapper(0));
  for (int i = 0; i < owned.Count(); ++i) {
    OnlineProductWrapper copy = owned.Get(i);
    const int slot = copy.GetProductID() / 1000 - 1;
    if (slot < 0 || slot >= kSlots) continue;
    OnlineProductWrapper& first = copy_in_slot[static_cast<std::size_t>(slot)];
    if (first.IsNull()) first = copy;
  }
  std::string text = "name Benchmark import\ncolor 0 12 35\ncolor 1 3 200\n";
  for (int team = 0; team < 2; ++team) {
    for (int slot = 0; slot < kSlots; ++slot) {
      OnlineProductWrapper& copy = copy_in_slot[static_cast<std::size_t>(slot)];
      const std::string s = std::to_string(slot);
      std::string fields;
      if (slot % 4 < 2 && !copy.IsNull()) {
        const presets::ItemAttributes a = presets::read_item_attributes(copy.GetAttributes());
        fields = (slot % 4 == 0 ? s : "-1") + ' ' + std::to_string(copy.GetProductID()) + ' ' +
                 std::to_string(a.paint) + ' ' + std::to_string(a.team_edition) + ' ' +
                 std::to_string(a.edition);
      } else if (slot % 4 == 2) {
        fields = s + ' ' + std::to_string(1000 * (slot + 1) + 900 + team) + " 0 0 0";
      } else {
        fields = s + " 0 0 0 0";
      }
      text += "item " + std::to_string(team) + ' ' + fields + '\n';
    }
  }
  return text;
}

sim::GamePtr load_game(benchmark::State& state) {
  sim::GarageLoad load = sim::load_garage_text(garage_text(), "generated garage");
  if (!load.game) state.SkipWithError(("generated garage refused: " + load.error).c_str());
  return std::move(load.game);
}

void count_words(benchmark::State& state, const std::string& report) {
  for (const char* word : {"equipped", "other_paint", "cleared", "not_owned", "refused"}) {
    int count = 0;
    const std::string needle = std::string("\"result\":\"") + word + '"';
    for (std::size_t at = report.find(needle); at != std::string::npos; at = report.find(needle, at + 1))
      ++count;
    state.counters[word] = count;
  }
}

void BM_import_64_items(benchmark::State& state) {
  sim::GamePtr game = load_game(state);
  if (!game) return;
  GameWrapper wrapper = sim::game_wrapper(*game);
  const std::string text = import_text(wrapper);
  int imports_left = kRoomForPresets;
  std::string last_report;
  for (auto _ : state) {
    if (imports_left == 0) {
      state.PauseTiming();
      game = load_game(state);
      wrapper = sim::game_wrapper(*game);
      imports_left = kRoomForPresets;
      state.ResumeTiming();
    }
    http::Response response = presets::import_preset(&wrapper, text);
    --imports_left;
    if (response.status != 200) {
      state.SkipWithError(("import answered " + response.body).c_str());
      return;
    }
    benchmark::DoNotOptimize(response);
    last_report = std::move(response.body);
  }
  count_words(state, last_report);
}

// An unreadable text (its last item clears without a slot) is refused before the game is touched.
void BM_import_refused(benchmark::State& state) {
  sim::GamePtr game = load_game(state);
  if (!game) return;
  GameWrapper wrapper = sim::game_wrapper(*game);
  const std::string text = import_text(wrapper) + "item 0 -1 0 0 0 0\n";
  for (auto _ : state) {
    http::Response response = presets::import_preset(&wrapper, text);
    benchmark::DoNotOptimize(response);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

}  // namespace

BENCHMARK(BM_import_64_items)->Name("import_preset/64_items")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_import_refused)->Name("import_preset/refused_text")->Unit(benchmark::kMicrosecond);
