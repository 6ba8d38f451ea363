// The game-thread bridge. The result slot is a promise in shared ownership between on_game and the
// posted task, so a task that runs after on_game gave up fills a slot that is still alive.
#include "plugin/on_game.h"

#include <chrono>
#include <future>
#include <utility>

namespace {

constexpr std::chrono::seconds kAnswerTimeLimit{5};

http::Response failed_inside_game() {
  return http::Response{500, R"({"error":"The plugin failed inside the game."})"};
}

http::Response game_did_not_answer() { return http::Response{503, R"({"error":"The game didn't answer."})"}; }

}  // namespace

http::Response on_game(const std::shared_ptr<GameWrapper>& game, GameJob job) {
  auto slot = std::make_shared<std::promise<http::Response>>();
  std::future<http::Response> answer = slot->get_future();

  game->Execute([slot, job = std::move(job)](GameWrapper* game_thread_game) {
    http::Response response = failed_inside_game();  // what an empty job gives
    // One of the two catch-alls: nothing a job throws, of any type, may reach the game thread.
    try {
      if (job) response = job(game_thread_game);
    } catch (...) {
      response = failed_inside_game();
    }
    // The host runs a task at most once, so the slot is still empty here and set_value cannot throw.
    slot->set_value(std::move(response));
  });

  const auto deadline = std::chrono::steady_clock::now() + kAnswerTimeLimit;
  if (answer.wait_until(deadline) != std::future_status::ready) return game_did_not_answer();
  return answer.get();
}
