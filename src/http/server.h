// http::Server: the plugin's loopback listener. It holds one IPv4 socket on 127.0.0.1 and one worker
// thread that waits for readiness on the listener and on up to 64 connections, reads whichever has
// bytes, and hands one complete request at a time to the request gate; answers are written without
// blocking, so no idle or slow connection holds the worker. One request per connection, then close.
// The owner (the host's thread) builds and destroys it; the handler runs on the worker thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "http/connection_table.h"
#include "http/handler.h"
#include "http/refusal_counts.h"
#include "http/socket.h"

namespace http {

class Server {
 public:
  // Starts listening on 127.0.0.1:`port` and starts the worker. Returns whatever the sockets do:
  // `error()` then tells whether the server listens. Throws std::system_error only when the worker
  // thread cannot be created (resource unavailable).
  Server(std::uint16_t port, std::vector<std::string> allowed_origins, Handler handler);

  // Stops: wakes the worker, lets a request being handled be answered, closes every other connection
  // at once, joins the worker, and only then releases the sockets. Safe after a failed start.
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
  void run();
  void read_from(ConnectionTable& table, net::Socket connection);
  void write_to(ConnectionTable& table, net::Socket connection);
  void answer_complete(ConnectionTable& table);
  void accept_waiting(ConnectionTable& table);

  const std::uint16_t port_;
  const std::vector<std::string> allowed_origins_;
  const Handler handler_;
  net::SocketLibrary sockets_;
  std::optional<net::Listener> listener_;
  std::optional<net::Waker> waker_;
  std::atomic<bool> stopping_{false};
  RefusalCounts refusals_;
  std::string error_;
  std::thread worker_;
};

}  // namespace http
