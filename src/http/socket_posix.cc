// The socket layer on POSIX: descriptors, poll, a local socket pair to wake the worker.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "http/socket.h"

namespace http::net {
namespace {

int native(Socket s) { return static_cast<int>(s); }

// Sockets must not leak into programs that the host process starts.
void set_close_on_exec(int s) { fcntl(s, F_SETFD, fcntl(s, F_GETFD) | FD_CLOEXEC); }

void set_non_blocking(int s) { fcntl(s, F_SETFL, fcntl(s, F_GETFL) | O_NONBLOCK); }

int accept_once(int listener) {
#if defined(__linux__)
  return accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
#else
  const int s = accept(listener, nullptr, nullptr);
  if (s >= 0) {
    set_close_on_exec(s);
    set_non_blocking(s);
  }
  return s;
#endif
}

bool would_block(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

}  // namespace

int max_backlog() { return SOMAXCONN; }

SocketLibrary::SocketLibrary() = default;
SocketLibrary::~SocketLibrary() = default;

Listener::Listener(std::uint16_t port, int backlog) {
  const int s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s < 0) {
    error_ = errno;
    return;
  }
  set_close_on_exec(s);
  // On Linux this still refuses a second listener on the port; it lets a restarted host bind while
  // connections of the previous one sit in TIME_WAIT.
  const int on = 1;
  setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(s, backlog) != 0) {
    error_ = errno;
    close(s);
    return;
  }
  set_non_blocking(s);
  socket_ = static_cast<Socket>(s);
}

Listener::~Listener() {
  if (socket_ != kNoSocket) close(native(socket_));
}

Waker::Waker() {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) {
    error_ = errno;
    return;
  }
  for (int s : pair) {
    set_close_on_exec(s);
    set_non_blocking(s);
  }
  receiver_ = static_cast<Socket>(pair[0]);
  sender_ = static_cast<Socket>(pair[1]);
}

Waker::~Waker() {
  if (receiver_ != kNoSocket) close(native(receiver_));
  if (sender_ != kNoSocket) close(native(sender_));
}

void Waker::wake() {
  if (sender_ == kNoSocket) return;
  const char byte = 1;
  ssize_t n;
  do {
    n = send(native(sender_), &byte, 1, MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  // A full pair (EAGAIN) is already readable, which is all a wake-up needs.
}

bool wait_ready(std::vector<Watch>& watches, int timeout_ms) {
  std::vector<pollfd> fds(watches.size());
  for (std::size_t i = 0; i < watches.size(); ++i) {
    fds[i].fd = native(watches[i].socket);
    fds[i].events = watches[i].write ? POLLOUT : POLLIN;
  }
  int n;
  do {
    n = poll(fds.data(), static_cast<nfds_t>(fds.size()), timeout_ms);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return false;
  for (std::size_t i = 0; i < watches.size(); ++i) watches[i].ready = fds[i].revents != 0;
  return true;
}

Accepted accept_connection(Socket listener) {
  int s;
  do {
    s = accept_once(native(listener));
  } while (s < 0 && errno == EINTR);
  if (s >= 0) return Accepted{static_cast<Socket>(s), false};
  // A connection reset while it waited in the backlog is no failure of the listener either.
  const int error = errno;
  return Accepted{kNoSocket, would_block(error) || error == ECONNABORTED,
                  error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM};
}

std::ptrdiff_t receive_some(Socket connection, char* data, std::size_t size) {
  ssize_t n;
  do {
    n = recv(native(connection), data, size, 0);
  } while (n < 0 && errno == EINTR);
  if (n >= 0) return n;
  return would_block(errno) ? kWouldBlock : kFailed;
}

std::ptrdiff_t send_some(Socket connection, const char* data, std::size_t size) {
  ssize_t n;
  do {
    // A plugin never changes the process's signal handling, so a reset peer must not raise SIGPIPE.
    n = send(native(connection), data, size, MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  if (n > 0) return n;
  return n < 0 && would_block(errno) ? kWouldBlock : kFailed;
}

void shut_send(Socket connection) { shutdown(native(connection), SHUT_WR); }

void close_connection(Socket connection) {
  // close alone ends the connection the same way (what was sent is delivered, then FIN), with one
  // system call fewer per request.
  close(native(connection));
}

void abort_connection(Socket connection) {
  const linger at_once{1, 0};
  setsockopt(native(connection), SOL_SOCKET, SO_LINGER, &at_once, sizeof at_once);
  close(native(connection));
}

bool inheritable(Socket s) {
  const int flags = fcntl(native(s), F_GETFD);
  return flags < 0 || (flags & FD_CLOEXEC) == 0;
}

}  // namespace http::net
