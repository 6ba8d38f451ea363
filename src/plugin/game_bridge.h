// The game-thread bridge: carries one piece of game work from the server's worker thread to the game
// thread without making the worker wait. The route handler posts a job on the worker thread and hands
// the server the job's pending answer; the job's game part runs on the game thread, wakes the worker,
// and its worker part makes the answer on the worker thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "bakkesmod/wrappers/GameWrapper.h"
#include "http/handler.h"
#include "http/response.h"
#include "plugin/game_limit.h"
#include "plugin/stop_signal.h"

namespace plugin {

// The part of a job that finishes the answer on the worker thread from what the game part copied out
// of the game (it touches no game object). It may throw: the request is then answered 500
// {"error":"The plugin failed."}.
using WorkerPart = std::function<http::Response()>;
// The part of a job that runs on the game thread with the host's GameWrapper: it reads or changes the
// game and returns the worker part. It must own everything it uses (its task may outlive the request).
using GamePart = std::function<WorkerPart(GameWrapper*)>;

// A posted job's shared state (game_bridge.cc).
struct PostedJob;
class DocumentWriter;

// Posts jobs through GameWrapper::Execute. Every job is in one of these states: waiting (posted, not
// started), started (its game part runs), finished (its worker part waits for the worker), or
// withdrawn (it had not started when every request waiting for it gave up, or when `stop` was raised:
// when the host runs its task later, the task does nothing and touches no game object, so a request
// answered as failed never takes effect). A job that has started is waited for past the time limit.
// Answers: the worker part's; 500 {"error":"The plugin failed inside the game."} when the game part
// throws (anything) or is empty; 503 {"error":"The game didn't answer."} when a request gives up on a
// job that has not started (its time limit passed, or the server stops).
// Used on the worker thread only (one call at a time); the handles it returns are the server's.
class GameBridge {
 public:
  // REQUIRES: `game` and `stop` are not empty.
  // Starts the document writer's thread (without one, documents are written by the server's worker).
  GameBridge(std::shared_ptr<GameWrapper> game, std::shared_ptr<StopSignal> stop,
             std::chrono::milliseconds time_limit = kGameTimeLimit);
  // Stops the document writer: a text under way is finished, the thread joined.
  ~GameBridge();
  GameBridge(const GameBridge&) = delete;
  GameBridge& operator=(const GameBridge&) = delete;

  // Posts a job of its own. Catches nothing: a failure to build or post the task leaves as an
  // exception (the gate answers 500).
  [[nodiscard]] std::shared_ptr<http::Pending> post(GamePart part);
  // As post, for work that reads a large document, but posted only when the server calls the
  // handle's begin (the handle names its document, see http::Pending::document): the server bounds
  // the documents in flight. When the last job made through this bridge was made by post_shared and
  // is still waiting (posted or not), the request joins it instead: one game part, one worker part,
  // one shared answer for every request that joined. A job that has started is never joined, and a
  // job is posted only after its first request arrived, so every answer reflects the game as it was
  // after its request arrived. A failure to post it at begin answers its requests 500
  // {"error":"The plugin failed."}, as the gate does for a throw.
  [[nodiscard]] std::shared_ptr<http::Pending> post_shared(GamePart part);

 private:
  std::shared_ptr<http::Pending> post_job(GamePart part, std::uint64_t document);

  std::shared_ptr<GameWrapper> game_;
  std::shared_ptr<StopSignal> stop_;
  std::chrono::milliseconds time_limit_;
  std::shared_ptr<DocumentWriter> writer_;  // null when its thread could not be made
  std::weak_ptr<PostedJob> joinable_;       // the last job made, when it was made by post_shared
  std::uint64_t documents_ = 0;             // the documents named so far
};

}  // namespace plugin
