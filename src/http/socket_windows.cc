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
  // FIONBIO is an unsigned code with the top bit set; ioctlsocket takes its bit pattern as a long.
  ioctlsocket(s, static_cast<long>(FIONBIO), &on);
}

sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

int clamp_size(std::size_t size) { return size > INT_MAX ? INT_MAX : static_cast<int>(size); }

// Handles are inheritable by default on Windows: a program the game starts with inherited handles
// would keep the port (or the wake-up pair) open after the plugin is gone.
void make_not_inheritable(SOCKET s) {
  SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
}

// A TCP socket, overlapped as socket() makes it, and not inheritable. Systems older than Windows 7
// SP1 refuse the flag (WSAEINVAL); the handle is then made not inheritable after the fact.
SOCKET new_tcp_socket() {
  SOCKET s = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                        WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET && WSAGetLastError() == WSAEINVAL) {
    s = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_OVERLAPPED);
    if (s != INVALID_SOCKET) make_not_inheritable(s);
  }
  return s;
}

bool same_endpoint(const sockaddr_in& a, const sockaddr_in& b) {
  return a.sin_family == b.sin_family && a.sin_port == b.sin_port && a.sin_addr.s_addr == b.sin_addr.s_addr;
}

// True when `accepted` is the far end of `sender`, checked both ways (address and port). Any local
// process can connect to the pair's short-lived listener and be accepted in the sender's place.
bool is_far_end_of(SOCKET accepted, SOCKET sender) {
  sockaddr_in accepted_local{};
  sockaddr_in accepted_peer{};
  sockaddr_in sender_local{};
  sockaddr_in sender_peer{};
  int sizes[4] = {sizeof accepted_local, sizeof accepted_peer, sizeof sender_local, sizeof sender_peer};
  return getsockname(accepted, reinterpret_cast<sockaddr*>(&accepted_local), &sizes[0]) == 0 &&
         getpeername(accepted, reinterpret_cast<sockaddr*>(&accepted_peer), &sizes[1]) == 0 &&
         getsockname(sender, reinterpret_cast<sockaddr*>(&sender_local), &sizes[2]) == 0 &&
         getpeername(sender, reinterpret_cast<sockaddr*>(&sender_peer), &sizes[3]) == 0 &&
         same_endpoint(accepted_peer, sender_local) && same_endpoint(accepted_local, sender_peer);
}

// Connections from others are closed and the next one taken, a few times at most: the sender's own
// connection is queued behind them, since its connect has succeeded.
constexpr int kStrangersRefused = 4;

SOCKET accept_own(SOCKET listener, SOCKET sender) {
  for (int attempt = 0; attempt <= kStrangersRefused; ++attempt) {
    const SOCKET accepted = accept(listener, nullptr, nullptr);
    if (accepted == INVALID_SOCKET) return INVALID_SOCKET;
    make_not_inheritable(accepted);
    if (is_far_end_of(accepted, sender)) return accepted;
    closesocket(accepted);
  }
  WSASetLastError(WSAECONNREFUSED);
  return INVALID_SOCKET;
}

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
  const SOCKET s = new_tcp_socket();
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
// closed again at once. The accepted end must be the sender's: a stranger in its place could keep a
// stop from waking the worker, or wake it for nothing.
Waker::Waker() {
  const SOCKET listener = new_tcp_socket();
  SOCKET sender = INVALID_SOCKET;
  SOCKET receiver = INVALID_SOCKET;
  sockaddr_in address = loopback(0);
  int size = sizeof address;
  const bool made = listener != INVALID_SOCKET &&
                    bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                    listen(listener, 1) == 0 &&
                    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) == 0 &&
                    (sender = new_tcp_socket()) != INVALID_SOCKET &&
                    connect(sender, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                    (receiver = accept_own(listener, sender)) != INVALID_SOCKET;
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
    make_not_inheritable(s);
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

void abort_connection(Socket connection) {
  const linger at_once{1, 0};
  setsockopt(native(connection), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&at_once),
             sizeof at_once);
  closesocket(native(connection));
}

bool inheritable(Socket s) {
  DWORD flags = 0;
  if (GetHandleInformation(reinterpret_cast<HANDLE>(native(s)), &flags) == 0) return true;
  return (flags & HANDLE_FLAG_INHERIT) != 0;
}

}  // namespace http::net
