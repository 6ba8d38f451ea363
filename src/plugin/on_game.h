// The game-thread bridge: carries one piece of game work from the server's worker thread to the game
// thread and waits for its response, at most 5 seconds. Called by route_request on the worker thread;
// the job itself runs on the game thread.
#pragma once

#include <functional>
#include <memory>

#include "http/response.h"
#include "pluginsdk/game_wrapper.h"

// Work that touches the game: runs on the game thread with the host's GameWrapper and answers the
// request. It must own everything it uses (it may run after the request has been answered).
using GameJob = std::function<http::Response(GameWrapper*)>;

// Posts `job` through GameWrapper::Execute and returns its response unchanged. 500
// {"error":"The plugin failed inside the game."} when the job throws (anything) or is empty; 503
// {"error":"The game didn't answer."} when no response came within 5 seconds on the steady clock
// (the task stays queued and may still run later; it then touches only what it owns).
// Catches nothing itself: a failure to build or post the task leaves as an exception.
// REQUIRES: not the game thread (it would wait for itself); `game` is not empty.
[[nodiscard]] http::Response on_game(const std::shared_ptr<GameWrapper>& game, GameJob job);
