#include "http/socket.h"

#include <climits>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#endif

namespace http::net {

#ifdef _WIN32

namespace {

SOCKET native(Socket s) { return static_cast<SOCKET>(s); }

}  // namespace

SocketLibrary::SocketLibrary() {
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) error_ = "Windows sockets didn't start";
}

SocketLibrary::~SocketLibrary() {
  if (error_.empty()) WSACleanup();
}

Listener::Listener(std::uint16_t port, int backlog) {
  const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) {
    error_ = WSAGetLastError();
    return;
  }
  // No other process may bind the port while we hold it (SO_REUSEADDR would let one steal it).
  const BOOL on = TRUE;
  setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == SOCKET_ERROR ||
      listen(s, backlog) == SOCKET_ERROR) {
    error_ = WSAGetLastError();
    closesocket(s);
    return;
  }
  socket_ = static_cast<Socket>(s);
}

Listener::~Listener() {
  if (socket_ != kNoSocket && !released_) closesocket(native(socket_));
}

void Listener::wake_accept() {
  // Winsock wakes a blocked accept only by closing the socket.
  if (socket_ == kNoSocket || released_) return;
  closesocket(native(socket_));
  released_ = true;
}

Socket accept_connection(Socket listener) {
  const SOCKET s = accept(native(listener), nullptr, nullptr);
  return s == INVALID_SOCKET ? kNoSocket : static_cast<Socket>(s);
}

void set_timeouts(Socket connection, int milliseconds) {
  const DWORD limit = static_cast<DWORD>(milliseconds);
  const char* value = reinterpret_cast<const char*>(&limit);
  setsockopt(native(connection), SOL_SOCKET, SO_RCVTIMEO, value, sizeof limit);
  setsockopt(native(connection), SOL_SOCKET, SO_SNDTIMEO, value, sizeof limit);
}

std::ptrdiff_t receive_some(Socket connection, char* data, std::size_t size) {
  const int length = size > INT_MAX ? INT_MAX : static_cast<int>(size);
  return recv(native(connection), data, length, 0);
}

std::ptrdiff_t send_some(Socket connection, const char* data, std::size_t size) {
  const int length = size > INT_MAX ? INT_MAX : static_cast<int>(size);
  return send(native(connection), data, length, 0);
}

void close_connection(Socket connection) {
  shutdown(native(connection), SD_SEND);
  closesocket(native(connection));
}

#else  // POSIX

namespace {

int native(Socket s) { return static_cast<int>(s); }

// Sockets must not leak into programs that the host process starts.
int new_socket() {
#ifdef SOCK_CLOEXEC
  return socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
#else
  const int s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s >= 0) fcntl(s, F_SETFD, FD_CLOEXEC);
  return s;
#endif
}

int accept_once(int listener) {
#if defined(__linux__)
  return accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
#else
  const int s = accept(listener, nullptr, nullptr);
  if (s >= 0) fcntl(s, F_SETFD, FD_CLOEXEC);
  return s;
#endif
}

}  // namespace

SocketLibrary::SocketLibrary() = default;
SocketLibrary::~SocketLibrary() = default;

Listener::Listener(std::uint16_t port, int backlog) {
  const int s = new_socket();
  if (s < 0) {
    error_ = errno;
    return;
  }
  // On Linux this still refuses a second listener on the port; it lets a restarted host bind while
  // connections of the previous one sit in TIME_WAIT.
  const int on = 1;
  setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(s, backlog) != 0) {
    error_ = errno;
    close(s);
    return;
  }
  socket_ = static_cast<Socket>(s);
}

Listener::~Listener() {
  if (socket_ != kNoSocket) close(native(socket_));
}

void Listener::wake_accept() {
  // A blocked accept returns (EINVAL) and later ones fail at once; close waits for the destructor.
  if (socket_ != kNoSocket) shutdown(native(socket_), SHUT_RDWR);
}

Socket accept_connection(Socket listener) {
  int s;
  do {
    s = accept_once(native(listener));
  } while (s < 0 && errno == EINTR);
  return s < 0 ? kNoSocket : static_cast<Socket>(s);
}

void set_timeouts(Socket connection, int milliseconds) {
  timeval limit{};
  limit.tv_sec = milliseconds / 1000;
  limit.tv_usec = (milliseconds % 1000) * 1000;
  setsockopt(native(connection), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(native(connection), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

std::ptrdiff_t receive_some(Socket connection, char* data, std::size_t size) {
  ssize_t n;
  do {
    n = recv(native(connection), data, size, 0);
  } while (n < 0 && errno == EINTR);
  return n;
}

std::ptrdiff_t send_some(Socket connection, const char* data, std::size_t size) {
  ssize_t n;
  do {
    // A plugin never changes the process's signal handling, so a reset peer must not raise SIGPIPE.
    n = send(native(connection), data, size, MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  return n;
}

void close_connection(Socket connection) {
  shutdown(native(connection), SHUT_WR);
  close(native(connection));
}

#endif

}  // namespace http::net
