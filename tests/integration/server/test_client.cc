#include "test_client.h"

#include <algorithm>
#include <climits>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <filesystem>
#endif

namespace test_client {
namespace {

constexpr std::uintptr_t kNoSocket = ~std::uintptr_t{0};

#ifdef _WIN32
using Native = SOCKET;
using Length = int;  // what send and recv take
void close_native(Native s) { closesocket(s); }
void set_receive_limit(Native s, std::chrono::milliseconds limit) {
  const DWORD ms = static_cast<DWORD>(limit.count());
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
}
// Test programs keep Winsock started for their whole run.
void start_sockets() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  (void)started;
}
#else
using Native = int;
using Length = std::size_t;
void close_native(Native s) { close(s); }
void set_receive_limit(Native s, std::chrono::milliseconds limit) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(limit.count() / 1000);
  tv.tv_usec = static_cast<suseconds_t>((limit.count() % 1000) * 1000);
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}
void start_sockets() {}
#endif

Native native(std::uintptr_t s) { return static_cast<Native>(s); }

sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// One call's length: at most INT_MAX, so that it fits either platform's type and the count returned fits
// an int.
Length call_length(std::size_t size) { return static_cast<Length>(std::min<std::size_t>(size, INT_MAX)); }

int receive(std::uintptr_t s, char* data, std::size_t size) {
  return static_cast<int>(recv(native(s), data, call_length(size), 0));
}

}  // namespace

int open_descriptor_count() {
#ifdef __linux__
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
#else
  return -1;
#endif
}

Connection::Connection(std::uint16_t port) : socket_(kNoSocket) {
  start_sockets();
  const Native s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  const sockaddr_in address = loopback(port);
  if (connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close_native(s);
    return;
  }
  socket_ = static_cast<std::uintptr_t>(s);
}

Connection::~Connection() {
  if (socket_ != kNoSocket) close_native(native(socket_));
}

bool Connection::connected() const { return socket_ != kNoSocket; }

bool Connection::send_text(std::string_view text) {
  while (!text.empty()) {
#ifdef MSG_NOSIGNAL
    const auto n = send(native(socket_), text.data(), call_length(text.size()), MSG_NOSIGNAL);
#else
    const auto n = send(native(socket_), text.data(), call_length(text.size()), 0);
#endif
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void Connection::shut_send() {
#ifdef _WIN32
  shutdown(native(socket_), SD_SEND);
#else
  shutdown(native(socket_), SHUT_WR);
#endif
}

Reading Connection::read_until_closed(std::chrono::milliseconds limit) {
  Reading reading;
  set_receive_limit(native(socket_), limit);
  char chunk[16384];
  for (;;) {
    const int n = receive(socket_, chunk, sizeof chunk);
    if (n == 0) reading.closed_by_peer = true;
    if (n <= 0) return reading;
    reading.bytes.append(chunk, static_cast<std::size_t>(n));
  }
}

std::string Connection::read_bytes(std::size_t count, std::chrono::milliseconds limit) {
  std::string bytes;
  set_receive_limit(native(socket_), limit);
  char chunk[16384];
  while (bytes.size() < count) {
    const int n = receive(socket_, chunk, std::min(sizeof chunk, count - bytes.size()));
    if (n <= 0) break;
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  return bytes;
}

void Connection::reset() {
  linger abortive{};
  abortive.l_onoff = 1;
  abortive.l_linger = 0;
  setsockopt(native(socket_), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abortive),
             sizeof abortive);
  close_native(native(socket_));
  socket_ = kNoSocket;
}

Reading round_trip(std::uint16_t port, std::string_view request) {
  Connection connection(port);
  if (!connection.connected() || !connection.send_text(request)) return {};
  return connection.read_until_closed(std::chrono::seconds(20));
}

}  // namespace test_client
