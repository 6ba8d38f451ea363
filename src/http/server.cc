#include "http/server.h"

#include <chrono>
#include <cstddef>
#include <string_view>
#include <utility>

#include "http/framing.h"
#include "http/handle_request.h"
#include "http/response.h"

namespace http {
namespace {

constexpr int kBacklog = 8;
constexpr int kConnectionTimeoutMs = 3000;
constexpr std::size_t kReceiveSize = 8192;
constexpr std::size_t kLargestRequest = 65536;
constexpr auto kPauseAfterFailedAccept = std::chrono::milliseconds(50);

struct ReceivedRequest {
  std::string bytes;
  bool complete = false;
};

// Reads until the framing says the request is whole. Stops, incomplete, when the peer closes, a
// receive fails or times out, or the buffer grows past the largest request (even if whole then).
ReceivedRequest receive_request(net::Socket connection) {
  ReceivedRequest request;
  char chunk[kReceiveSize];
  while (bytes_still_needed(request.bytes) != 0) {
    const std::ptrdiff_t n = net::receive_some(connection, chunk, sizeof chunk);
    if (n <= 0) return request;
    request.bytes.append(chunk, static_cast<std::size_t>(n));
    if (request.bytes.size() > kLargestRequest) return request;
  }
  request.complete = true;
  return request;
}

// Sends until all is sent or a send fails or times out; a failure just ends the answer.
void send_all(net::Socket connection, std::string_view text) {
  std::size_t sent = 0;
  while (sent < text.size()) {
    const std::ptrdiff_t n = net::send_some(connection, text.data() + sent, text.size() - sent);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

std::string port_taken(std::uint16_t port, int error_number) {
  return "port " + std::to_string(port) + " is taken (another game running?), error " +
         std::to_string(error_number);
}

}  // namespace

Server::Server(std::uint16_t port, std::vector<std::string> allowed_origins, Handler handler)
    : port_(port), allowed_origins_(std::move(allowed_origins)), handler_(std::move(handler)) {
  if (!sockets_.error().empty()) {
    error_ = sockets_.error();
    return;
  }
  listener_.emplace(port_, kBacklog);
  if (listener_->get() == net::kNoSocket) {
    error_ = port_taken(port_, listener_->error());
    return;
  }
  worker_ = std::thread([this] { run(); });
}

Server::~Server() {
  stopping_.exchange(true);
  if (listener_) listener_->wake_accept();
  if (worker_.joinable()) worker_.join();
  // The listener, then the socket library, are released by their own destructors.
}

void Server::run() {
  const net::Socket listen_socket = listener_->get();
  while (!stopping_.load()) {
    const net::Socket connection = net::accept_connection(listen_socket);
    if (connection == net::kNoSocket) {
      if (!stopping_.load()) std::this_thread::sleep_for(kPauseAfterFailedAccept);
      continue;
    }
    serve(connection);
  }
}

void Server::serve(net::Socket connection) {
  net::set_timeouts(connection, kConnectionTimeoutMs);
  const ReceivedRequest request = receive_request(connection);
  std::string response;
  if (request.complete) {
    response = handle_request(request.bytes, port_, allowed_origins_, handler_);
  } else if (request.bytes.size() > kLargestRequest) {
    response = format_response(413, "", R"({"error":"too large"})", "");
  }
  send_all(connection, response);
  net::close_connection(connection);
}

}  // namespace http
