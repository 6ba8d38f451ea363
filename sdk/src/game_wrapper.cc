// The game handle: the task queue of the game thread and the getters of inventory and presets.
#include "pluginsdk/game_wrapper.h"

#include <mutex>
#include <utility>

#include "game.h"

void GameWrapper::Execute(std::function<void(GameWrapper*)> task) {
  if (IsNull()) return;  // no game: the task is destroyed unrun
  sim::Game& game = *sim::object_at<sim::Game>(memory_address);
  if (game.drop_tasks) {
    ++game.dropped_tasks;
    return;  // `task` is destroyed unrun when this returns
  }
  std::lock_guard<std::mutex> hold(game.mutex);
  game.queue.push_back(std::move(task));
}

std::filesystem::path GameWrapper::GetDataFolder() const {
  if (IsNull()) return {};
  const sim::Game& game = *sim::object_at<const sim::Game>(memory_address);
  std::lock_guard<std::mutex> hold(game.mutex);
  return game.data_folder;
}

ItemsWrapper GameWrapper::GetItemsWrapper() const {
  if (IsNull()) return ItemsWrapper();
  sim::Game& game = *sim::object_at<sim::Game>(memory_address);
  return ItemsWrapper(game.inventory_available ? sim::address_of(&game.inventory) : 0);
}

LoadoutSaveWrapper GameWrapper::GetUserLoadoutSave() const {
  if (IsNull()) return LoadoutSaveWrapper();
  sim::Game& game = *sim::object_at<sim::Game>(memory_address);
  return LoadoutSaveWrapper(game.presets_available ? sim::address_of(&game.save) : 0);
}
