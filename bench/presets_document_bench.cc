// The presets document for GET /presets: the heavy garage of the goal (5,000 owned items with 3
// attributes each, 250 presets of 2 teams with 20 slots), and two series that show how the cost grows
// with the owned items and with the presets; then the game thread's share, the previous builder (the
// whole document on the game thread) beside the snapshot read, and the worker's share; and the goals
// as ratios against the previous builder in the same run (game_thread/ratio, document/ratio). Garages are
// generated and loaded once per shape, outside the timed loop.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <ctime>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "bakkesmod/wrappers/GameWrapper.h"
#include "bakkesmod/wrappers/arraywrapper.h"
#include "bakkesmod/wrappers/items/ItemsWrapper.h"
#include "bakkesmod/wrappers/items/LoadoutSaveWrapper.h"
#include "bakkesmod/wrappers/items/LoadoutSetWrapper.h"
#include "bakkesmod/wrappers/items/LoadoutWrapper.h"
#include "garage_generator.h"
#include "pluginsdk/sim/garage.h"
#include "presets/instance_id_hash.h"
#include "presets/item_attributes.h"
#include "presets/paint_block.h"
#include "presets/presets_document.h"
#include "presets/presets_document_from.h"
#include "presets/presets_snapshot.h"
#include "presets/read_presets_snapshot.h"
#include "previous_document/owned_product_index.h"
#include "previous_document/previous_presets_document.h"

namespace {

constexpr std::uint32_t kSeed = 20240611;

// One loaded game per shape, kept for the whole run; null (and `error` set) when the garage is refused.
sim::Game* game_for(const GarageShape& shape, std::string& error) {
  using Key = std::tuple<int, int, int, int>;
  static std::map<Key, sim::GarageLoad> games;
  const Key key{shape.owned, shape.presets, shape.slots, shape.attributes_per_item};
  auto found = games.find(key);
  if (found == games.end()) {
    found = games.emplace(key, sim::load_garage_text(make_garage_json(shape), "generated garage")).first;
  }
  error = found->second.error;
  return found->second.game.get();
}

void run_document(benchmark::State& state, const GarageShape& shape) {
  std::string error;
  sim::Game* game = game_for(shape, error);
  if (game == nullptr) {
    state.SkipWithError(("generated garage refused: " + error).c_str());
    return;
  }
  GameWrapper wrapper = sim::game_wrapper(*game);
  std::size_t bytes = 0;
  for (auto _ : state) {
    http::Response response = presets::presets_document(&wrapper);
    bytes = response.body.size();
    benchmark::DoNotOptimize(response);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
  state.counters["document_bytes"] = static_cast<double>(bytes);
}

void BM_heavy(benchmark::State& state) { run_document(state, GarageShape{kSeed, 5000, 250, 20, 3}); }

// Owned items grow, presets stay at 250.
void BM_by_owned(benchmark::State& state) {
  const auto owned = static_cast<int>(state.range(0));
  run_document(state, GarageShape{kSeed, owned, 250, 20, 3});
  state.SetComplexityN(owned);
}

// Presets grow, owned items stay at 5,000.
void BM_by_presets(benchmark::State& state) {
  const auto presets = static_cast<int>(state.range(0));
  run_document(state, GarageShape{kSeed, 5000, presets, 20, 3});
  state.SetComplexityN(presets);
}

// The owned-product index alone, on the heavy garage: the part of the document's cost that is reading
// the inventory rather than writing text.
void BM_index_heavy(benchmark::State& state) {
  std::string error;
  sim::Game* game = game_for(GarageShape{kSeed, 5000, 250, 20, 3}, error);
  if (game == nullptr) {
    state.SkipWithError(("generated garage refused: " + error).c_str());
    return;
  }
  ItemsWrapper items = sim::game_wrapper(*game).GetItemsWrapper();
  for (auto _ : state) {
    presets::OwnedProductIndex index = presets::index_owned_products(items);
    benchmark::DoNotOptimize(index);
  }
}

// The answer while the game has not loaded the presets: two getters and a copy.
void BM_not_loaded(benchmark::State& state) {
  sim::GarageLoad load = sim::load_garage_text(R"({"inventory_loaded": false})", "not loaded");
  if (!load.game) {
    state.SkipWithError(("garage refused: " + load.error).c_str());
    return;
  }
  GameWrapper wrapper = sim::game_wrapper(*load.game);
  for (auto _ : state) {
    http::Response response = presets::presets_document(&wrapper);
    benchmark::DoNotOptimize(response);
  }
}

// The game-thread garages: the heavy garage's owned items with a growing number of presets.
struct GameThreadCase {
  const char* name;
  GarageShape shape;
};
const GameThreadCase kGameThreadCases[] = {
    {"presets_10", GarageShape{kSeed, 5000, 10, 20, 3}},
    {"presets_50", GarageShape{kSeed, 5000, 50, 20, 3}},
    {"presets_250", GarageShape{kSeed, 5000, 250, 20, 3}},
    {"presets_1000", GarageShape{kSeed, 5000, 1000, 20, 3}},
};

// The game of case `state.range(0)`, or null with the benchmark skipped.
sim::Game* game_thread_game(benchmark::State& state) {
  const GameThreadCase& c = kGameThreadCases[state.range(0)];
  state.SetLabel(c.name);
  std::string error;
  sim::Game* game = game_for(c.shape, error);
  if (game == nullptr) state.SkipWithError(("generated garage refused: " + error).c_str());
  return game;
}

// Before: GET /presets held the game thread for the whole document.
void BM_game_thread_previous(benchmark::State& state) {
  sim::Game* game = game_thread_game(state);
  if (game == nullptr) return;
  GameWrapper wrapper = sim::game_wrapper(*game);
  for (auto _ : state) {
    http::Response response = presets::previous_presets_document(&wrapper);
    benchmark::DoNotOptimize(response);
  }
}

// Now: the game thread only copies the snapshot.
void BM_game_thread_snapshot(benchmark::State& state) {
  sim::Game* game = game_thread_game(state);
  if (game == nullptr) return;
  GameWrapper wrapper = sim::game_wrapper(*game);
  std::size_t snapshot_bytes = 0;
  for (auto _ : state) {
    std::optional<presets::PresetsSnapshot> snapshot = presets::read_presets_snapshot(&wrapper);
    snapshot_bytes = snapshot ? presets::snapshot_heap_bytes(*snapshot) : 0;
    benchmark::DoNotOptimize(snapshot);
  }
  state.counters["snapshot_bytes"] = static_cast<double>(snapshot_bytes);
}

// The worker's share: the index and the text from a snapshot read once.
void BM_worker_document(benchmark::State& state) {
  sim::Game* game = game_thread_game(state);
  if (game == nullptr) return;
  GameWrapper wrapper = sim::game_wrapper(*game);
  const std::optional<presets::PresetsSnapshot> snapshot = presets::read_presets_snapshot(&wrapper);
  if (!snapshot) {
    state.SkipWithError("the garage gave no snapshot");
    return;
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    http::Response response = presets::presets_document_from(*snapshot);
    bytes = response.body.size();
    benchmark::DoNotOptimize(response);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
  state.counters["document_bytes"] = static_cast<double>(bytes);
}

// The process's CPU time in microseconds (std::clock is CPU time on the POSIX systems the figures
// are taken on).
double cpu_microseconds() { return 1e6 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// The goals as ratios against the previous single pass, measured in the same run: each iteration
// makes the answer both ways, in alternating order, and times each on the CPU clock. `current`
// gives the part of the current answer that is compared (the game thread's, or the whole of it).
template <typename Current>
void run_ratio(benchmark::State& state, Current current) {
  sim::Game* game = game_thread_game(state);
  if (game == nullptr) return;
  GameWrapper wrapper = sim::game_wrapper(*game);
  double previous_total = 0;
  double current_total = 0;
  bool previous_first = true;
  for (auto _ : state) {
    for (int turn = 0; turn < 2; ++turn) {
      const bool previous = (turn == 0) == previous_first;
      const double start = cpu_microseconds();
      if (previous) {
        http::Response response = presets::previous_presets_document(&wrapper);
        benchmark::DoNotOptimize(response);
      } else {
        current(wrapper);
      }
      (previous ? previous_total : current_total) += cpu_microseconds() - start;
    }
    previous_first = !previous_first;
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["previous_us"] = previous_total / iterations;
  state.counters["current_us"] = current_total / iterations;
  state.counters["ratio"] = previous_total > 0 ? current_total / previous_total : 0;
}

// Game thread: the snapshot read against the previous single pass (goal: ratio at most 0.2).
void BM_game_thread_ratio(benchmark::State& state) {
  run_ratio(state, [](GameWrapper& wrapper) {
    std::optional<presets::PresetsSnapshot> snapshot = presets::read_presets_snapshot(&wrapper);
    benchmark::DoNotOptimize(snapshot);
  });
}

// The whole document, snapshot and text, against the previous single pass (goal: ratio at most 1.0).
void BM_document_ratio(benchmark::State& state) {
  run_ratio(state, [](GameWrapper& wrapper) {
    std::optional<presets::PresetsSnapshot> snapshot = presets::read_presets_snapshot(&wrapper);
    if (!snapshot) return;
    http::Response response = presets::presets_document_from(*snapshot);
    benchmark::DoNotOptimize(response);
  });
}

// Which positions of the owned array hold a copy that some item names, worked out once, outside any
// timing.
std::vector<bool> named_positions(GameWrapper& game) {
  std::unordered_set<std::uint64_t> named;
  ArrayWrapper<LoadoutSetWrapper> presets = game.GetUserLoadoutSave().GetPresets();
  for (int i = 0; i < presets.Count(); ++i) {
    LoadoutSetData data = presets.Get(i).GetLoadoutData();
    for (LoadoutWrapper* team : {&data.blue, &data.orange}) {
      for (const ProductInstanceID& id : team->GetOnlineLoadoutV2())
        named.insert(presets::InstanceIdHash{}(id));
    }
  }
  std::vector<bool> positions;
  ArrayWrapper<OnlineProductWrapper> owned = game.GetItemsWrapper().GetOwnedProducts();
  for (int i = 0; i < owned.Count(); ++i) {
    OnlineProductWrapper copy = owned.Get(i);
    positions.push_back(!copy.IsNull() && named.count(presets::InstanceIdHash{}(copy.GetInstanceIDV2())) > 0);
  }
  return positions;
}

// The least any reader of the document can do on the game thread: the SDK calls whose answers the
// document holds, and nothing kept. Every preset's name, loadouts, slots, colours and paint block;
// then, for each owned copy that an item names (its position known beforehand, for free), its
// attributes' type names and ids. Its time against the previous pass is the floor under
// game_thread/ratio. Kept out of line so that bench/count-wrappers.py can count its wrappers.
[[gnu::noinline]] void read_bare(GameWrapper& game, const std::vector<bool>& named) {
  LoadoutSaveWrapper save = game.GetUserLoadoutSave();
  benchmark::DoNotOptimize(save.GetEquippedLoadout().memory_address);
  ArrayWrapper<LoadoutSetWrapper> presets = save.GetPresets();
  for (int i = 0; i < presets.Count(); ++i) {
    LoadoutSetWrapper preset = presets.Get(i);
    if (preset.IsNull()) continue;
    LoadoutSetData data = preset.GetLoadoutData();
    for (LoadoutWrapper* team : {&data.blue, &data.orange}) {
      if (team->IsNull()) continue;
      ArrayWrapper<int> products = team->GetLoadout();
      for (int slot = 0; slot < products.Count(); ++slot) benchmark::DoNotOptimize(products.Get(slot));
      const std::vector<ProductInstanceID> instances = team->GetOnlineLoadoutV2();
      benchmark::DoNotOptimize(instances.data());
      benchmark::DoNotOptimize(team->GetPrimaryPaintColorId() + team->GetAccentPaintColorId());
      benchmark::DoNotOptimize(team->GetPrimaryFinishId() + team->GetAccentFinishId());
      benchmark::DoNotOptimize(presets::read_paint_block(team->memory_address));
    }
    const std::string name = preset.GetName();
    benchmark::DoNotOptimize(name.data());
  }
  ArrayWrapper<OnlineProductWrapper> owned = game.GetItemsWrapper().GetOwnedProducts();
  for (int i = 0; i < owned.Count(); ++i) {
    if (static_cast<std::size_t>(i) >= named.size() || !named[static_cast<std::size_t>(i)]) continue;
    OnlineProductWrapper copy = owned.Get(i);
    presets::SnapshotCopy ids;
    presets::decode_attributes(copy.GetAttributes(), ids, [](const std::string& type) {
      benchmark::DoNotOptimize(type.data());
      return presets::attribute_role(type);
    });
    benchmark::DoNotOptimize(ids);
  }
}

// Game thread: that floor against the previous single pass.
void BM_game_thread_floor(benchmark::State& state) {
  sim::Game* game = game_thread_game(state);
  if (game == nullptr) return;
  GameWrapper wrapper = sim::game_wrapper(*game);
  const std::vector<bool> named = named_positions(wrapper);
  run_ratio(state, [&named](GameWrapper& game_wrapper) { read_bare(game_wrapper, named); });
}

void game_thread_cases(benchmark::internal::Benchmark* benchmark) {
  for (std::size_t c = 0; c < std::size(kGameThreadCases); ++c) benchmark->Arg(static_cast<std::int64_t>(c));
}

}  // namespace

BENCHMARK(BM_game_thread_previous)
    ->Name("game_thread/previous")
    ->Apply(game_thread_cases)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_game_thread_snapshot)
    ->Name("game_thread/snapshot")
    ->Apply(game_thread_cases)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_worker_document)
    ->Name("worker/document")
    ->Apply(game_thread_cases)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_game_thread_ratio)
    ->Name("game_thread/ratio")
    ->Apply(game_thread_cases)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_game_thread_floor)
    ->Name("game_thread/floor")
    ->Apply(game_thread_cases)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_document_ratio)->Name("document/ratio")->Apply(game_thread_cases)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_heavy)->Name("presets_document/heavy")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_by_owned)
    ->Name("presets_document/owned")
    ->Arg(500)
    ->Arg(1500)
    ->Arg(5000)
    ->Arg(15000)
    ->Arg(50000)
    ->Complexity(benchmark::oNLogN)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_by_presets)
    ->Name("presets_document/presets")
    ->Arg(10)
    ->Arg(30)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_index_heavy)->Name("presets_document/heavy_index_only")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_not_loaded)->Name("presets_document/not_loaded");
