// The thin socket layer under http::Server: every difference between Winsock and POSIX sockets lives
// behind these few functions (socket_posix.cc, socket_windows.cc; CMake picks one). The server's owner
// thread starts and stops the library, the listener and the wake-up pair; the worker thread waits for
// readiness, accepts, reads, sends and closes. Sockets the worker uses never block, and no socket made
// here is inherited by a child process (it would keep the port after an unload). Nothing throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace http::net {

// A socket handle on either platform (a Winsock SOCKET or a POSIX descriptor).
using Socket = std::uintptr_t;
inline constexpr Socket kNoSocket = ~Socket{0};

// Results of receive_some and send_some besides a count of bytes.
inline constexpr std::ptrdiff_t kFailed = -1;      // reset, or any other error
inline constexpr std::ptrdiff_t kWouldBlock = -2;  // nothing to read, or no room to send, right now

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

// The platform's largest listen backlog (SOMAXCONN; on Windows, the value that asks for the system's
// maximum).
[[nodiscard]] int max_backlog();

// A non-blocking TCP socket listening on 127.0.0.1, held exclusively (Windows: SO_EXCLUSIVEADDRUSE;
// POSIX: SO_REUSEADDR, which still refuses a second listener on the port but lets a restarted owner
// bind while old connections sit in TIME_WAIT). Built and destroyed by the owner thread, which
// destroys it only after the worker has ended; the worker only uses `get()`.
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

 private:
  Socket socket_ = kNoSocket;
  int error_ = 0;
};

// Wakes a worker waiting for readiness without closing anything it may be using: a connected pair of
// sockets (POSIX: a local socket pair; Windows: two loopback TCP sockets, since WSAPoll takes sockets
// only, the accepted end checked to be the sender's own peer). The owner calls wake(); the worker waits on
// `poll_handle()`; the destructor, run after the worker has ended, closes both.
class Waker {
 public:
  Waker();
  ~Waker();
  Waker(const Waker&) = delete;
  Waker& operator=(const Waker&) = delete;

  // kNoSocket when the pair could not be made; `error()` is then the platform's error number.
  [[nodiscard]] Socket poll_handle() const { return receiver_; }
  // The sending end, for tests that look at both ends.
  [[nodiscard]] Socket send_handle() const { return sender_; }
  [[nodiscard]] int error() const { return error_; }
  // Makes `poll_handle()` readable. Safe to call while the worker waits.
  void wake();

 private:
  Socket receiver_ = kNoSocket;
  Socket sender_ = kNoSocket;
  int error_ = 0;
};

// One socket to wait on: until it is readable, or writable when `write`. `ready` is set by
// wait_ready when that holds, or when the socket has failed or been closed by its peer, so that the
// next receive or send reports it.
struct Watch {
  Socket socket;
  bool write = false;
  bool ready = false;
};

// Waits until at least one watch is ready or `timeout_ms` passes (-1: no limit). Returns false when
// the wait itself failed (all `ready` stay false). POSIX retries EINTR.
bool wait_ready(std::vector<Watch>& watches, int timeout_ms);

struct Accepted {
  Socket socket = kNoSocket;
  bool would_block = false;     // no connection is waiting (not a failure)
  bool out_of_handles = false;  // the process or the system has no handle (or memory) to spare
};

// Takes the next waiting connection from `listener`, non-blocking and not inherited by child
// processes. kNoSocket with `would_block` when none waits; with `out_of_handles` when the process or
// system ran out of handles (EMFILE, ENFILE; WSAEMFILE, WSAENOBUFS); kNoSocket alone on other failures.
[[nodiscard]] Accepted accept_connection(Socket listener);

// Receives up to `size` bytes: the count, 0 when the peer has shut its side, kWouldBlock or kFailed.
[[nodiscard]] std::ptrdiff_t receive_some(Socket connection, char* data, std::size_t size);

// Sends up to `size` bytes: the count (> 0), kWouldBlock or kFailed. A peer that has reset the
// connection gives kFailed, never a signal (MSG_NOSIGNAL on POSIX).
[[nodiscard]] std::ptrdiff_t send_some(Socket connection, const char* data, std::size_t size);

// Shuts the connection down for sending; reading goes on.
void shut_send(Socket connection);

// Closes the connection: bytes already sent are still delivered, then the end of the stream.
void close_connection(Socket connection);

// Closes the connection at once with a reset (SO_LINGER 0): nothing still unsent is delivered, and
// nothing of it stays on the port afterwards, not even TIME_WAIT.
void abort_connection(Socket connection);

// For tests: whether a child process started with inherited handles would get `s` (POSIX: no
// FD_CLOEXEC; Windows: HANDLE_FLAG_INHERIT). True also when that cannot be told. Every socket this
// layer makes, the listener, both ends of the wake-up pair and accepted connections, answers false.
[[nodiscard]] bool inheritable(Socket s);

}  // namespace http::net
