// Client side of the server tests: plain blocking sockets to 127.0.0.1, on Winsock or POSIX. Each
// Connection belongs to the thread that uses it. Every wait is bounded, so a broken server fails a
// test instead of hanging it.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/free_port.h"

namespace test_client {

using test_support::free_port;

// The number of open file descriptors of this process, or -1 where the platform cannot tell.
int open_descriptor_count();

struct Reading {
  std::string bytes;
  bool closed_by_peer = false;  // false: the wait ran out, or the connection failed or was reset
};

class Connection {
 public:
  explicit Connection(std::uint16_t port);  // connects; `connected()` tells whether it worked
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  [[nodiscard]] bool connected() const;
  // Sends every byte; false when a send failed.
  bool send_text(std::string_view text);
  // Shuts down the sending side: the peer sees the end of the request (FIN), reading goes on.
  void shut_send();
  // Reads until the peer closes; each receive waits at most `limit`.
  Reading read_until_closed(std::chrono::milliseconds limit);
  // Reads until `count` bytes have arrived or the peer closes or `limit` passes for one receive.
  std::string read_bytes(std::size_t count, std::chrono::milliseconds limit);
  // Closes with SO_LINGER 0, so the peer gets a reset instead of an orderly end.
  void reset();

 private:
  std::uintptr_t socket_;
};

// Connects, sends `request`, and returns everything the server sends before it closes.
Reading round_trip(std::uint16_t port, std::string_view request);

}  // namespace test_client
