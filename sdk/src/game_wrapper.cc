// The game handle: the task queue of the game thread and the getters of inventory and presets.
#include "bakkesmod/wrappers/GameWrapper.h"

#include <mutex>
#include <utility>

#include "game.h"

GameWrapper::GameWrapper(std::uintptr_t mem, long pluginType, std::type_index idx)
    : pimpl(std::make_unique<Impl>(Impl{mem, pluginType, idx})) {}
GameWrapper::GameWrapper(const GameWrapper& other) : pimpl(std::make_unique<Impl>(*other.pimpl)) {}
GameWrapper& GameWrapper::operator=(GameWrapper rhs) {
  std::swap(pimpl, rhs.pimpl);
  return *this;
}
GameWrapper::~GameWrapper() = default;

void GameWrapper::Execute(std::function<void(GameWrapper*)> theLambda) {
  if (pimpl->game == 0) return;  // no game: the task is destroyed unrun
  sim::Game& game = *sim::object_at<sim::Game>(pimpl->game);
  if (game.drop_tasks) {
    ++game.dropped_tasks;
    return;  // the task is destroyed unrun when this returns
  }
  std::lock_guard<std::mutex> hold(game.mutex);
  game.queue.push_back(std::move(theLambda));
}

std::filesystem::path GameWrapper::GetDataFolder() {
  if (pimpl->game == 0) return {};
  const sim::Game& game = *sim::object_at<const sim::Game>(pimpl->game);
  std::lock_guard<std::mutex> hold(game.mutex);
  return game.data_folder;
}

ItemsWrapper GameWrapper::GetItemsWrapper() {
  if (pimpl->game == 0) return ItemsWrapper(0, 0);
  sim::Game& game = *sim::object_at<sim::Game>(pimpl->game);
  const std::uintptr_t inventory = game.inventory_available ? sim::address_of(&game.inventory) : 0;
  return ItemsWrapper(inventory, inventory);
}

LoadoutSaveWrapper GameWrapper::GetUserLoadoutSave() const {
  if (pimpl->game == 0) return LoadoutSaveWrapper(0);
  sim::Game& game = *sim::object_at<sim::Game>(pimpl->game);
  return LoadoutSaveWrapper(game.presets_available ? sim::address_of(&game.save) : 0);
}
