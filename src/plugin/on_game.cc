// The game-thread bridge. Each posted task carries a small state shared with on_game: waiting, then
// started or withdrawn, then answered. Whichever side moves first decides: the game thread starts a
// waiting task, or on_game withdraws it. The state lives under the stop signal's lock.
#include "plugin/on_game.h"

#include <chrono>
#include <utility>

namespace {

constexpr std::chrono::seconds kAnswerTimeLimit{5};

http::Response failed_inside_game() {
  return http::Response{500, R"({"error":"The plugin failed inside the game."})"};
}

http::Response game_did_not_answer() { return http::Response{503, R"({"error":"The game didn't answer."})"}; }

enum class TaskState { waiting, started, withdrawn, answered };

// Shared by on_game and its posted task; guarded by the stop signal's mutex.
struct TaskSlot {
  TaskState state = TaskState::waiting;
  http::Response response;
};

}  // namespace

http::Response on_game(const std::shared_ptr<GameWrapper>& game, const std::shared_ptr<StopSignal>& stop,
                       GameJob job) {
  auto slot = std::make_shared<TaskSlot>();

  game->Execute([stop, slot, job = std::move(job)](GameWrapper* game_thread_game) {
    {
      std::lock_guard<std::mutex> hold(stop->mutex);
      if (slot->state != TaskState::waiting) return;  // withdrawn: the request was answered 503
      slot->state = TaskState::started;
    }
    http::Response response;
    // One of the two catch-alls: nothing a job throws, of any type, may reach the game thread.
    try {
      response = job ? job(game_thread_game) : failed_inside_game();
    } catch (...) {
      response = failed_inside_game();
    }
    {
      std::lock_guard<std::mutex> hold(stop->mutex);
      slot->response = std::move(response);
      slot->state = TaskState::answered;
    }
    stop->changed.notify_all();
  });

  const auto deadline = std::chrono::steady_clock::now() + kAnswerTimeLimit;
  std::unique_lock<std::mutex> hold(stop->mutex);
  for (;;) {
    switch (slot->state) {
      case TaskState::answered:
        return std::move(slot->response);
      case TaskState::waiting:
        if (stop->stopped || std::chrono::steady_clock::now() >= deadline) {
          slot->state = TaskState::withdrawn;
          return game_did_not_answer();
        }
        stop->changed.wait_until(hold, deadline);
        break;
      case TaskState::started:
      case TaskState::withdrawn:  // not reached: only this function withdraws, and it returns then
        // A started task is waited for past the limit and past a stop. It cannot hold the worker for
        // ever in practice: it runs on the game thread, where the jobs read or change a few in-memory
        // arrays in milliseconds, and the host cannot unload the plugin while its game thread is
        // inside the job. A job that never returned would have frozen the game itself.
        stop->changed.wait(hold);
        break;
    }
  }
}
