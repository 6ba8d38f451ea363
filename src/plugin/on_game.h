// The game-thread bridge: carries one piece of game work from the server's worker thread to the game
// thread and waits for its response, at most 5 seconds or until the plugin stops. Called by
// route_request on the worker thread; the job itself runs on the game thread.
#pragma once

#include <functional>
#include <memory>

#include "http/response.h"
#include "plugin/stop_signal.h"
#include "pluginsdk/game_wrapper.h"

namespace plugin {

// Work that touches the game: runs on the game thread with the host's GameWrapper and answers the
// request. It must own everything it uses (the task that carries it may outlive the request).
using GameJob = std::function<http::Response(GameWrapper*)>;

// Posts `job` through GameWrapper::Execute and returns its response unchanged. 500
// {"error":"The plugin failed inside the game."} when the job throws (anything) or is empty.
// 503 {"error":"The game didn't answer."} when the game thread has not started the task within 5
// seconds on the steady clock, or when `stop` is raised before it starts: the task is then withdrawn,
// and when the host runs it later it does nothing and touches no game object, so a request answered
// as failed never takes effect. A task that has started is waited for and its own answer returned.
// Catches nothing itself: a failure to build or post the task leaves as an exception.
// REQUIRES: not the game thread (it would wait for itself); `game` and `stop` are not empty.
[[nodiscard]] http::Response on_game(const std::shared_ptr<GameWrapper>& game,
                                     const std::shared_ptr<StopSignal>& stop, GameJob job);

}  // namespace plugin
