// The thin socket layer under http::Server: every difference between Winsock and POSIX sockets lives
// behind these few functions. The server's owner thread starts and stops the library and the listener;
// the worker thread accepts, reads, sends and closes connections. Nothing here throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace http::net {

// A socket handle on either platform (a Winsock SOCKET or a POSIX descriptor).
using Socket = std::uintptr_t;
inline constexpr Socket kNoSocket = ~Socket{0};

// Keeps the platform's socket library started for its lifetime (Windows: WSAStartup 2.2 and a matching
// WSACleanup). `error()` is empty when started, else why not; POSIX needs no start-up and never fails.
class SocketLibrary {
 public:
  SocketLibrary();
  ~SocketLibrary();
  SocketLibrary(const SocketLibrary&) = delete;
  SocketLibrary& operator=(const SocketLibrary&) = delete;

  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  std::string error_;
};

// A TCP socket listening on 127.0.0.1, held exclusively (Windows: SO_EXCLUSIVEADDRUSE; POSIX:
// SO_REUSEADDR, which still refuses a second listener on the port but lets a restarted owner bind
// while old connections sit in TIME_WAIT). Owned by one thread; other threads may only call `get()`.
class Listener {
 public:
  // Binds and listens. On failure `get()` is kNoSocket and `error()` is the platform's error number
  // (errno, or WSAGetLastError), read right after the call that failed.
  Listener(std::uint16_t port, int backlog);
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  [[nodiscard]] Socket get() const { return socket_; }
  [[nodiscard]] int error() const { return error_; }

  // Makes an accept blocked on this socket return, and every later accept fail at once.
  // Windows: closesocket (which also releases it); POSIX: shutdown (close alone does not wake it).
  // The descriptor itself is released by the destructor, after the worker is gone, so its number
  // cannot be reused under a worker that is about to call accept.
  void wake_accept();

 private:
  Socket socket_ = kNoSocket;
  int error_ = 0;
  bool released_ = false;
};

// Waits for the next connection on `listener`. Returns kNoSocket on failure (including after
// wake_accept). POSIX retries EINTR. The new socket is not inherited by child processes.
[[nodiscard]] Socket accept_connection(Socket listener);

// Sets the receive and send time-outs of `connection`; failures are ignored.
void set_timeouts(Socket connection, int milliseconds);

// Receives up to `size` bytes. Returns the count, or 0 or less when the peer closed, the receive
// failed or the time-out passed.
[[nodiscard]] std::ptrdiff_t receive_some(Socket connection, char* data, std::size_t size);

// Sends up to `size` bytes. Returns the count sent, or 0 or less on failure or time-out. A peer that
// has reset the connection gives a failure, never a signal (MSG_NOSIGNAL on POSIX).
[[nodiscard]] std::ptrdiff_t send_some(Socket connection, const char* data, std::size_t size);

// Shuts the connection down for sending, then closes it.
void close_connection(Socket connection);

}  // namespace http::net
