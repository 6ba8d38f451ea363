#include "http/server.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <deque>
#include <string_view>
#include <utility>

#include "http/handle_request.h"

namespace http {
namespace {

constexpr int kBacklog = 8;
constexpr std::size_t kReceiveSize = 8192;
// Accepts per pass: enough to drain the backlog several times over, few enough that connections
// already open are served between bursts, and that new ones cannot evict one another before any of
// them had a chance to send.
constexpr int kAcceptsPerPass = 16;
constexpr auto kPauseAfterFailedAccept = std::chrono::milliseconds(50);

Millis now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Carries out what the table ordered. Runs before any accept, so a closed number cannot come back
// as a new connection while the table still knows it.
void carry_out(ConnectionTable& table) {
  for (const Order& order : table.take_orders()) {
    if (order.kind == Order::close) {
      net::close_connection(order.id);
    } else {
      net::shut_send(order.id);
    }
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
  waker_.emplace();
  if (waker_->poll_handle() == net::kNoSocket) {
    error_ = "the server's wake-up sockets didn't open, error " + std::to_string(waker_->error());
    return;
  }
  worker_ = std::thread([this] { run(); });
}

Server::~Server() {
  stopping_.exchange(true);
  if (waker_) waker_->wake();
  if (worker_.joinable()) worker_.join();
  // Only now, with the worker gone, are the wake-up pair, the listener and the socket library
  // released (by their own destructors), so no handle the worker used can be closed under it.
}

void Server::run() {
  ConnectionTable table({}, &refusals_);
  std::vector<net::Watch> watches;
  while (!stopping_.load()) {
    // The wake-up pair first, the listener second when a connection could be taken, then the table.
    watches.clear();
    watches.push_back(net::Watch{waker_->poll_handle()});
    const bool can_accept = table.can_add();
    if (can_accept) watches.push_back(net::Watch{listener_->get()});
    const std::size_t first_connection = watches.size();
    for (const Interest& interest : table.interests()) {
      watches.push_back(net::Watch{interest.id, interest.write});
    }
    int timeout_ms = -1;
    if (const auto deadline = table.next_deadline()) {
      timeout_ms = static_cast<int>(std::max<Millis>(0, *deadline - now_ms()));
    }
    if (!net::wait_ready(watches, timeout_ms)) {
      std::this_thread::sleep_for(kPauseAfterFailedAccept);
      continue;
    }
    const Millis woke_at = now_ms();
    if (watches[0].ready) continue;  // woken to stop
    for (std::size_t i = first_connection; i < watches.size() && !stopping_.load(); ++i) {
      if (!watches[i].ready) continue;
      if (watches[i].write) {
        write_to(table, watches[i].socket);
      } else {
        read_from(table, watches[i].socket);
      }
      answer_complete(table);
      carry_out(table);
    }
    // Judged at the moment of waking: a connection that was not ready then had truly made no
    // progress by then. What came later (while the gate ran, perhaps for seconds waiting on the
    // game) is read in the next pass before its deadline is judged again.
    table.expire(woke_at);
    carry_out(table);
    if (can_accept && watches[1].ready) accept_waiting(table);
  }
  // What is still open gets no answer now. It is reset rather than closed in order, so that none of
  // this server's connections stays active on the port and the next server (a plugin reload) can
  // bind it at once: Windows refuses that bind, under SO_EXCLUSIVEADDRUSE, while a connection
  // accepted on the port is still active, as a closed one is until its peer closes too.
  table.close_all();
  for (const Order& order : table.take_orders()) net::abort_connection(order.id);
}

void Server::read_from(ConnectionTable& table, net::Socket connection) {
  char chunk[kReceiveSize];
  const std::ptrdiff_t n = net::receive_some(connection, chunk, sizeof chunk);
  if (n == net::kWouldBlock) return;
  if (n <= 0) {
    // The peer shut its side or reset: an incomplete request gets no answer.
    table.failed(connection);
    return;
  }
  table.received(connection, std::string_view(chunk, static_cast<std::size_t>(n)), now_ms());
  // A 413 is written at once, as an answer from the gate is.
  if (table.phase(connection) == Phase::writing) write_to(table, connection);
}

void Server::write_to(ConnectionTable& table, net::Socket connection) {
  const std::string_view rest = table.unsent(connection);
  if (rest.empty()) return;
  const std::ptrdiff_t n = net::send_some(connection, rest.data(), rest.size());
  if (n == net::kWouldBlock) return;
  if (n <= 0) {
    table.failed(connection);
    return;
  }
  table.sent(connection, static_cast<std::size_t>(n), now_ms());
}

// One request at a time through the gate, and its answer sent as far as the socket takes it at once.
// Even when a stop has begun meanwhile, a request being handled is answered.
void Server::answer_complete(ConnectionTable& table) {
  while (!stopping_.load()) {
    const auto connection = table.next_complete();
    if (!connection) return;
    std::string text =
        handle_request(table.request(*connection), port_, allowed_origins_, handler_, &refusals_);
    table.answer(*connection, std::move(text), now_ms());
    write_to(table, *connection);
  }
}

void Server::accept_waiting(ConnectionTable& table) {
  // Accepting eagerly keeps the listen backlog empty: every waiting connection is taken before the
  // next request is handled, so clients that connect meanwhile still find room in it. A browser
  // sends its request right behind the handshake, so what is here already is read and answered at
  // once, without another wait. A full table makes room by evicting the connection that has waited
  // longest without a complete request.
  std::deque<net::Socket> taken;
  bool backlog_empty = false;
  for (int accepts = 0; !stopping_.load();) {
    while (!backlog_empty && accepts < kAcceptsPerPass && table.can_add()) {
      const net::Accepted accepted = net::accept_connection(listener_->get());
      if (accepted.socket == net::kNoSocket) {
        if (!accepted.would_block) std::this_thread::sleep_for(kPauseAfterFailedAccept);
        backlog_empty = true;
        break;
      }
      ++accepts;
      table.add(accepted.socket, now_ms());
      carry_out(table);
      taken.push_back(accepted.socket);
    }
    if (taken.empty()) return;
    const net::Socket next = taken.front();
    taken.pop_front();
    // One evicted meanwhile is no longer in the table (its number may even be a newer connection's).
    if (table.phase(next) != Phase::reading) continue;
    read_from(table, next);
    answer_complete(table);
    carry_out(table);
    backlog_empty = false;  // clients may have connected while that was answered
  }
}

}  // namespace http
