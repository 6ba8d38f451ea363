// http::Server: the plugin's loopback listener. It holds one IPv4 socket on 127.0.0.1 and one worker
// thread that waits for readiness on the listener and on up to 64 connections, reads whichever has
// bytes, and hands one complete request at a time to the request gate. A request whose answer needs
// other work (the game thread) is parked in the connection table, with that work, until the work
// wakes the worker; answers are written without blocking, so no idle, slow or waiting connection
// holds the worker. One request per connection, then a close, lingering while the client may still
// be sending. The owner (the host's thread) builds and destroys it; the handler runs on the worker
// thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "http/clock.h"
#include "http/connection_table.h"
#include "http/handler.h"
#include "http/refusal_counts.h"
#include "http/socket.h"

namespace http {

// Where pending work sends its wake-up: the server's wake-up pair while the server lives, nothing
// after. Shared by the server and every wake-up it hands out; safe on any thread.
struct WakeLine;

// How a server is set up, besides its port, its allowed origins and its handler.
struct ServerOptions {
  ConnectionLimits limits;  // the connection table's
  // Connections the system holds before the worker accepts them; 0 asks for the platform's maximum.
  int listen_backlog = 0;
  // The server's time, for every deadline; null reads the steady clock. Tests pass a clock they
  // advance by hand.
  std::shared_ptr<Clock> clock;
};

class Server {
 public:
  // Starts listening on 127.0.0.1:`port` and starts the worker. Returns whatever the sockets do:
  // `error()` then tells whether the server listens. Throws std::system_error only when the worker
  // thread cannot be created (resource unavailable).
  Server(std::uint16_t port, std::vector<std::string> allowed_origins, Handler handler,
         ServerOptions options = {});

  // Stops: wakes the worker, lets a request being handled by the gate be answered, gives up on
  // parked requests (answered at once as their pending work says, or abandoned when it has started),
  // closes in order every connection whose answer went out in full and resets every other one, joins
  // the worker, and only then releases the sockets. Safe after a failed start.
  // REQUIRES: not called on the worker thread (from inside the handler): the join would deadlock.
  ~Server();

  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;
  Server(Server&&) = delete;
  Server& operator=(Server&&) = delete;

  // Empty while the server listens; otherwise why it does not ("port N is taken (another game
  // running?), error E", or that its wake-up sockets could not be made). Set by the constructor,
  // never changed afterwards.
  [[nodiscard]] const std::string& error() const { return error_; }

  // The requests refused since this server was built, counted by the worker; readable on any thread.
  [[nodiscard]] const RefusalCounts& refusals() const { return refusals_; }

 private:
  // One pass of the worker: what it waited on and when (worker only).
  struct Pass {
    std::vector<net::Watch> watches;  // the wake-up pair, the listener if `listening`, connections
    bool listening = false;
    Millis began = 0;  // when the wait began
    Millis woke = 0;   // when it returned
  };

  void run();
  [[nodiscard]] bool wait(Pass& pass);
  void serve(const Pass& pass);
  void stop();
  void carry_out();
  void check_input(net::Socket connection);
  void read_from(net::Socket connection);
  void write_to(net::Socket connection);
  void answer_complete();
  void finish_parked();
  void give_up_due(Millis now);
  void answer_parked(const ParkedRequest& parked, const SharedResponse& response);
  void accept_waiting();
  void drain_waker();

  const std::uint16_t port_;
  const std::vector<std::string> allowed_origins_;
  const Handler handler_;
  const std::shared_ptr<Clock> clock_;
  net::SocketLibrary sockets_;
  std::optional<net::Listener> listener_;
  std::optional<net::Waker> waker_;
  std::shared_ptr<WakeLine> wake_line_;
  std::atomic<bool> stopping_{false};
  RefusalCounts refusals_;
  std::string error_;
  // Worker only, from start to join.
  ConnectionTable table_;
  Millis listener_off_until_ = 0;
  std::thread worker_;
};

}  // namespace http
