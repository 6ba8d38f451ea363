// `http::Handler`: the route handler the server owns and calls on its worker thread, once per request
// that passed the gate. It answers at once, or hands back `Pending` work that runs elsewhere (the game
// thread) while the server goes on serving; the server then finishes the answer on its worker thread.
// A handler may throw; the gate turns a throw into a 500 answer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "http/request.h"
#include "http/response.h"

namespace http {

// An answer whose body may be shared by several connections (one document for many readers).
struct SharedResponse {
  std::int32_t status = 200;
  std::shared_ptr<const std::string> body;  // never null
};

// Work a handler has started and not finished. Every call but the wake-up is made on the worker
// thread, one at a time; the object owns its own locking against the thread that does the work.
class Pending {
 public:
  virtual ~Pending() = default;

  // How long the server waits for the work to start before it calls give_up, in milliseconds.
  [[nodiscard]] virtual std::int64_t time_limit_ms() const = 0;
  // `wake` is called (on any thread) once the work has finished, so that the worker looks at
  // `result` again. Called once, right after the handler returns; `result` is asked right after it.
  virtual void notify_when_done(std::function<void()> wake) = 0;
  // The answer once the work has finished; nothing while it waits or runs. May throw (the gate
  // answers 500 then). Once it has returned an answer it is not called again.
  [[nodiscard]] virtual std::optional<SharedResponse> result() = 0;
  // The time limit has passed, or the server stops: the answer to send now (the work is withdrawn
  // if it has not started), or nothing when the work has started and is to be waited for.
  [[nodiscard]] virtual std::optional<SharedResponse> give_up() = 0;
  // Nobody waits for this answer any more (the connection closed): the work is withdrawn if it has
  // not started and no other request shares it. No other call follows.
  virtual void abandon() = 0;
  // Work that reads a large document (one that several requests may share) names it: the same
  // number, not 0, for every request that shares the work. Such work is not begun until the server
  // calls begin, which it does only while few enough documents are in flight (ConnectionLimits::
  // documents). 0: the work began when it was handed back, and its answer is small. Pure, as begin
  // is, so that work wrapping other work cannot forget to pass them on (its work would never begin).
  [[nodiscard]] virtual std::uint64_t document() const = 0;
  // Begins the work (for the work of a document; once per document, though any sharer may be the
  // one asked, even one given up on since, while others still wait). Does nothing for other work,
  // or once the work was withdrawn (nobody waits for it). Never throws: work that cannot begin
  // finishes with a failure as its answer.
  virtual void begin() = 0;
};

// What a handler returns: an answer now (`pending` empty), or pending work.
struct Reply {
  Reply(Response r) : response(std::move(r)) {}  // NOLINT(google-explicit-constructor): an answer now
  Reply(std::shared_ptr<Pending> p) : pending(std::move(p)) {}  // NOLINT(google-explicit-constructor)

  Response response;
  std::shared_ptr<Pending> pending;
};

using Handler = std::function<Reply(const Request&)>;

}  // namespace http
