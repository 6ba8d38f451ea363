// The socket layer on Windows: Winsock 2.2, WSAPoll, a loopback TCP pair to wake the worker.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <climits>

#include "http/socket.h"

namespace http::net {
namespace {

SOCKET native(Socket s) { return static_cast<SOCKET>(s); }

void set_non_blocking(SOCKET s) {
  u_long on = 1;
  ioctlsocket(s, FIONBIO, &on);
}

sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

int clamp_size(std::size_t size) { return size > INT_MAX ? INT_MAX : static_cast<int>(size); }

}  // namespace

int max_backlog() { return SOMAXCONN; }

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
  const sockaddr_in address = loopback(port);
  if (bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == SOCKET_ERROR ||
      listen(s, backlog) == SOCKET_ERROR) {
    error_ = WSAGetLastError();
    closesocket(s);
    return;
  }
  // Accepted sockets inherit this, so connections never block the worker either.
  set_non_blocking(s);
  socket_ = static_cast<Socket>(s);
}

Listener::~Listener() {
  if (socket_ != kNoSocket) closesocket(native(socket_));
}

// Two connected loopback sockets, made through a listener on a port the system picks, which is
// closed again at once.
Waker::Waker() {
  const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  SOCKET sender = INVALID_SOCKET;
  SOCKET receiver = INVALID_SOCKET;
  sockaddr_in address = loopback(0);
  int size = sizeof address;
  const bool made = listener != INVALID_SOCKET &&
                    bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                    listen(listener, 1) == 0 &&
                    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) == 0 &&
                    (sender = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)) != INVALID_SOCKET &&
                    connect(sender, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                    (receiver = accept(listener, nullptr, nullptr)) != INVALID_SOCKET;
  if (!made) error_ = WSAGetLastError();
  if (listener != INVALID_SOCKET) closesocket(listener);
  if (!made) {
    if (sender != INVALID_SOCKET) closesocket(sender);
    return;
  }
  set_non_blocking(sender);
  set_non_blocking(receiver);
  sender_ = static_cast<Socket>(sender);
  receiver_ = static_cast<Socket>(receiver);
}

Waker::~Waker() {
  if (receiver_ != kNoSocket) closesocket(native(receiver_));
  if (sender_ != kNoSocket) closesocket(native(sender_));
}

void Waker::wake() {
  if (sender_ == kNoSocket) return;
  const char byte = 1;
  send(native(sender_), &byte, 1, 0);  // a full buffer is already readable, which is all we need
}

bool wait_ready(std::vector<Watch>& watches, int timeout_ms) {
  std::vector<WSAPOLLFD> fds(watches.size());
  for (std::size_t i = 0; i < watches.size(); ++i) {
    fds[i].fd = native(watches[i].socket);
    // WSAPoll refuses the whole call for event flags a socket does not support (POLLPRI).
    fds[i].events = watches[i].write ? POLLWRNORM : POLLRDNORM;
    fds[i].revents = 0;
  }
  const int n = WSAPoll(fds.data(), static_cast<ULONG>(fds.size()), timeout_ms);
  if (n == SOCKET_ERROR) return false;
  for (std::size_t i = 0; i < watches.size(); ++i) watches[i].ready = fds[i].revents != 0;
  return true;
}

Accepted accept_connection(Socket listener) {
  const SOCKET s = accept(native(listener), nullptr, nullptr);
  if (s != INVALID_SOCKET) {
    set_non_blocking(s);
    return Accepted{static_cast<Socket>(s), false};
  }
  const int error = WSAGetLastError();
  return Accepted{kNoSocket, error == WSAEWOULDBLOCK || error == WSAECONNRESET,
                  error == WSAEMFILE || error == WSAENOBUFS};
}

std::ptrdiff_t receive_some(Socket connection, char* data, std::size_t size) {
  const int n = recv(native(connection), data, clamp_size(size), 0);
  if (n >= 0) return n;
  return WSAGetLastError() == WSAEWOULDBLOCK ? kWouldBlock : kFailed;
}

std::ptrdiff_t send_some(Socket connection, const char* data, std::size_t size) {
  const int n = send(native(connection), data, clamp_size(size), 0);
  if (n > 0) return n;
  return n < 0 && WSAGetLastError() == WSAEWOULDBLOCK ? kWouldBlock : kFailed;
}

void shut_send(Socket connection) { shutdown(native(connection), SD_SEND); }

void close_connection(Socket connection) {
  shutdown(native(connection), SD_SEND);
  closesocket(native(connection));
}

}  // namespace http::net
