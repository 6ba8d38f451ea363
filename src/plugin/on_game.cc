// The game-thread bridge. Each posted task carries a small state shared with on_game: waiting, then
// started or withdrawn, then answered. Whichever side moves first decides: the game thread starts a
// waiting task, or on_game withdraws it. The state lives under the stop signal's lock.
#include "plugin/on_game.h"

#include <chrono>
#include <utility>

namespace plugin {

namespace {

constexpr std::chrono::seconds kAnswerTimeLimit{5};

http::Response failed_inside_game() {
  return http::error_response(500, "The plugin failed inside the game.");
}

http::Response game_did_not_answer() { return http::error_response(503, "The game didn't answer."); }

enum class TaskState { waiting, started, withdrawn, answered };

// What on_game and its posted task share: where the task stands and its answer. Guarded by the stop
// signal's mutex.
struct PostedTask {
  TaskState state = TaskState::waiting;
  http::Response response;
};

}  // namespace

http::Response on_game(const std::shared_ptr<GameWrapper>& game, const std::shared_ptr<StopSignal>& stop,
                       GameJob job) {
  auto task = std::make_shared<PostedTask>();

  game->Execute([stop, task, job = std::move(job)](GameWrapper* game_thread_game) {
    {
      std::lock_guard<std::mutex> hold(stop->mutex);
      if (task->state != TaskState::waiting) return;  // withdrawn: the request was answered 503
      task->state = TaskState::started;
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
      task->response = std::move(response);
      task->state = TaskState::answered;
    }
    stop->changed.notify_all();
  });

  const auto deadline = std::chrono::steady_clock::now() + kAnswerTimeLimit;
  std::unique_lock<std::mutex> hold(stop->mutex);
  for (;;) {
    switch (task->state) {
      case TaskState::answered:
        return std::move(task->response);
      case TaskState::waiting:
        if (stop->stopped || std::chrono::steady_clock::now() >= deadline) {
          task->state = TaskState::withdrawn;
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

}  // namespace plugin
