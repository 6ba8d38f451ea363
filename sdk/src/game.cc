// The simulated game's shared helpers, its control switches and its game-thread tick.
#include "game.h"

#include <cstring>
#include <thread>
#include <utility>

#include "pluginsdk/sim/game_control.h"

namespace sim {

// Builds and alters the simulated game's objects and runs its queued tasks. A loadout keeps its
// paint block as raw bytes at its own paint_offset, and both the color writer and the layout
// switch reach it through paint(), so the offset has to be right before the block is written.
// run_tick takes the whole task queue in one step, runs the tasks without holding the lock, and
// lets what a throwing task leaves behind go back to the front.
ProductObject* product_object(Game& game, int id) {
  ProductObject& product = game.product_objects[id];
  product.id = id;
  return &product;
}

namespace {

// The shifts work on the unsigned form, so a negative value gives its two's complement bytes: -2
// becomes FE FF FF FF.
void write_le32(unsigned char* bytes, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
}

}  // namespace

std::int32_t read_le32(const unsigned char* bytes) {
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
  return static_cast<std::int32_t>(bits);
}

// The bytes run from 0xA0 to 0xCF, which puts 0xA0, 0xB0 and 0xC0 where the three records would
// have their team numbers.
void fill_other_fields(unsigned char* bytes) {
  for (std::size_t i = 0; i < kPaintBlockSize; ++i) bytes[i] = static_cast<unsigned char>(0xA0 + i);
}

void write_team_colors(LoadoutObject& loadout, int primary, int accent, std::int32_t primary_finish,
                       std::int32_t accent_finish) {
  // 0 or 1, which keeps every record index below inside the block.
  const auto team = static_cast<std::size_t>(loadout.team);
  unsigned char* const block = loadout.paint();
  std::memset(block, 0, kPaintBlockSize);
  // Team 1 writes records 0 and 2 here, and the line after the loop marks record 1 with team 0.
  // Team 0 writes records 0 and 1 and marks record 2 with team 1.
  for (const std::size_t record : {std::size_t{0}, 1 + team}) {
    unsigned char* r = block + record * kPaintRecordSize;
    r[0] = static_cast<unsigned char>(team);
    r[1] = static_cast<unsigned char>(primary);
    r[2] = static_cast<unsigned char>(accent);
    write_le32(r + 8, primary_finish);
    write_le32(r + 12, accent_finish);
  }
  block[static_cast<std::size_t>(2 - team) * kPaintRecordSize] = static_cast<unsigned char>(1 - team);
}

LoadoutObject* new_loadout(Game& game, int team) {
  LoadoutObject& loadout = game.loadout_objects.emplace_back();
  loadout.team = team;
  // The offset changes before write_team_colors runs, because that writes through paint().
  if (game.paint_block_moved) {
    loadout.paint_offset = kMovedPaintBlockOffset;
    fill_other_fields(loadout.fields + kPaintBlockOffset);
  }
  write_team_colors(loadout, 0, 0, 0, 0);
  return &loadout;
}

void GameDeleter::operator()(Game* game) const { delete game; }

std::uintptr_t game_address(Game& game) { return address_of(&game); }

GameWrapper game_wrapper(Game& game) {
  return GameWrapper(address_of(&game), PLUGINTYPE_FREEPLAY, typeid(void));
}

void set_inventory_available(Game& game, bool available) { game.inventory_available = available; }
void set_presets_available(Game& game, bool available) { game.presets_available = available; }
void set_drop_tasks(Game& game, bool drop) { game.drop_tasks = drop; }
// Reading and clearing are one atomic step, so a task dropped meanwhile on another thread is
// counted in this result or the next.
std::size_t take_dropped_task_count(Game& game) { return game.dropped_tasks.exchange(0); }
void set_new_presets_without_team(Game& game, int team) { game.new_preset_missing_team = team; }

void set_paint_block_moved(Game& game, bool moved) {
  game.paint_block_moved = moved;
  const std::size_t to = moved ? kMovedPaintBlockOffset : kPaintBlockOffset;
  for (LoadoutObject& loadout : game.loadout_objects) {
    // A loadout already in place must be skipped: the fill below would overwrite the block itself.
    if (loadout.paint_offset == to) continue;
    // The block's bytes go with it; its old place takes other fields, never a copy of the block.
    unsigned char* const from = loadout.paint();
    std::memcpy(loadout.fields + to, from, kPaintBlockSize);
    fill_other_fields(from);
    loadout.paint_offset = to;
  }
}

bool paint_block_moved(const Game& game) { return game.paint_block_moved; }

void stall_next_tick(Game& game, std::chrono::milliseconds duration) {
  game.stall_ms = static_cast<std::int64_t>(duration.count());
}

void set_data_folder(Game& game, const std::filesystem::path& folder) {
  std::lock_guard<std::mutex> hold(game.mutex);
  game.data_folder = folder;
}

namespace {

// Puts the tasks a tick took but did not get to (because one threw) back in front of the queue.
struct UnrunTasks {
  Game& game;
  std::deque<Task>& taken;
  // Going from the back with push_front keeps the order: with B and C left over and D queued
  // meanwhile, the queue becomes B, C, D. The task that threw was already taken out and does not
  // return.
  ~UnrunTasks() {
    if (taken.empty()) return;
    std::lock_guard<std::mutex> hold(game.mutex);
    while (!taken.empty()) {
      game.queue.push_front(std::move(taken.back()));
      taken.pop_back();
    }
  }
};

}  // namespace

std::size_t run_tick(Game& game) {
  // The exchange makes a stall count for one tick only.
  const std::int64_t stall = game.stall_ms.exchange(0);
  if (stall > 0) std::this_thread::sleep_for(std::chrono::milliseconds(stall));

  std::deque<Task> taken;
  {
    // The lock covers just the swap, so a task may call Execute, which takes the same mutex; what
    // it queues waits for the next tick.
    std::lock_guard<std::mutex> hold(game.mutex);
    taken.swap(game.queue);
  }
  // Declared after `taken`, so it is destroyed first and still finds the leftover tasks there.
  UnrunTasks requeue{game, taken};
  GameWrapper wrapper = game_wrapper(game);
  std::size_t ran = 0;
  while (!taken.empty()) {
    Task task = std::move(taken.front());
    taken.pop_front();
    ++ran;
    if (task) task(&wrapper);
  }  // each task is destroyed at the end of its own iteration, right after it ran
  return ran;
}

std::size_t queued_task_count(const Game& game) {
  std::lock_guard<std::mutex> hold(game.mutex);
  return game.queue.size();
}

}  // namespace sim
