#include "http/server.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <deque>
#include <string_view>
#include <utility>

#include "http/gate_request.h"
#include "http/mutex.h"
#include "http/thread_annotations.h"

namespace http {

struct WakeLine {
  Mutex mutex;
  net::Waker* waker GUARDED_BY(mutex) = nullptr;  // null until the worker starts and once it has stopped

  void wake() {
    MutexLock hold(mutex);
    if (waker != nullptr) waker->wake();
  }
};

namespace {

constexpr std::size_t kReceiveSize = 8192;
// Accepts per pass: enough to drain the backlog several times over, few enough that connections
// already open are served between bursts.
constexpr int kAcceptsPerPass = 16;
// With no handle to spare and nothing to evict, the listener rests this long.
constexpr Millis kListenerRest = 50;
// Only when the wait itself fails (out of memory): not a pause any client can cause.
constexpr auto kPauseAfterFailedWait = std::chrono::milliseconds(10);

std::string port_taken(std::uint16_t port, int error_number) {
  return "port " + std::to_string(port) + " is taken (another game running?), error " +
         std::to_string(error_number);
}

}  // namespace

Server::Server(std::uint16_t port, std::vector<std::string> allowed_origins, Handler handler,
               ServerOptions options)
    : port_(port),
      allowed_origins_(std::move(allowed_origins)),
      handler_(std::move(handler)),
      clock_(options.clock ? std::move(options.clock) : steady_clock()),
      wake_line_(std::make_shared<WakeLine>()),
      table_(options.limits, &refusals_) {
  if (!sockets_.error().empty()) {
    error_ = sockets_.error();
    return;
  }
  // The worker accepts eagerly, so a deep backlog costs nothing and a burst of connects is not
  // dropped (a dropped SYN is retried only after a second).
  listener_.emplace(port_, options.listen_backlog > 0 ? options.listen_backlog : net::max_backlog());
  if (listener_->get() == net::kNoSocket) {
    error_ = port_taken(port_, listener_->error());
    return;
  }
  waker_.emplace();
  if (waker_->poll_handle() == net::kNoSocket) {
    error_ = "the server's wake-up sockets didn't open, error " + std::to_string(waker_->error());
    return;
  }
  wake_line_->waker = &*waker_;
  // A clock that moves in steps wakes the worker, which then judges its deadlines at the new time.
  clock_->on_step([line = wake_line_] { line->wake(); });
  worker_ = std::thread([this] { run(); });
}

Server::~Server() {
  stopping_.exchange(true);
  wake_line_->wake();
  if (worker_.joinable()) worker_.join();
  // Pending work that finishes later finds the line cut and wakes nothing.
  {
    MutexLock hold(wake_line_->mutex);
    wake_line_->waker = nullptr;
  }
  // Only now, with the worker gone, are the wake-up pair, the listener and the socket library
  // released (by their own destructors), so no handle the worker used can be closed under it.
}

void Server::run() {
  Pass pass;
  while (!stopping_.load()) {
    if (wait(pass)) {
      serve(pass);
    } else {
      std::this_thread::sleep_for(kPauseAfterFailedWait);
    }
  }
  stop();
}

// Waits on the wake-up pair, the listener when a connection could be taken, and each connection for
// what its phase needs, until one is ready or the earliest deadline passes. False when the wait
// itself failed.
bool Server::wait(Pass& pass) {
  pass.began = clock_->now();
  pass.watches.clear();
  pass.watches.push_back(net::Watch{waker_->poll_handle()});
  const bool listener_resting = pass.began < listener_off_until_;
  pass.listening = !listener_resting && table_.can_add();
  if (pass.listening) pass.watches.push_back(net::Watch{listener_->get()});
  for (const Interest& interest : table_.interests()) {
    pass.watches.push_back(net::Watch{interest.id, interest.write});
  }
  std::optional<Millis> deadline = table_.next_deadline();
  if (listener_resting && (!deadline || listener_off_until_ < *deadline)) deadline = listener_off_until_;
  const int timeout_ms =
      deadline ? static_cast<int>(std::clamp<Millis>(*deadline - pass.began, 0, 1 << 30)) : -1;
  if (!net::wait_ready(pass.watches, timeout_ms)) return false;
  pass.woke = clock_->now();
  return true;
}

// Serves what the wait found ready: the wake-up (finished jobs), each ready connection, the parked
// requests and the deadlines, then new connections.
void Server::serve(const Pass& pass) {
  table_.begin_pass();
  const std::size_t first_connection = pass.listening ? 2 : 1;
  // Every connection watched for input has now had a wait that saw whatever it had sent when the
  // wait began: from now on it may be evicted (see ConnectionTable::evict_one). A read right after
  // the accept is no such wait: a client that sends just behind the handshake must not lose its
  // place to the next connect of a burst.
  for (std::size_t i = first_connection; i < pass.watches.size(); ++i) {
    if (!pass.watches[i].write) table_.read_tried(pass.watches[i].socket, pass.began);
  }
  if (pass.watches[0].ready) {
    if (stopping_.load()) return;
    drain_waker();
  }
  for (std::size_t i = first_connection; i < pass.watches.size() && !stopping_.load(); ++i) {
    if (!pass.watches[i].ready) continue;
    if (pass.watches[i].write) {
      write_to(pass.watches[i].socket);
    } else {
      read_from(pass.watches[i].socket);
    }
    answer_complete();
    carry_out();
  }
  finish_parked();
  give_up_due(pass.woke);
  // Judged at the moment of waking: a connection that was not ready then had truly made no
  // progress by then. What came later (while the gate ran) is read in the next pass before its
  // deadline is judged again.
  table_.expire(pass.woke);
  carry_out();
  if (pass.listening && pass.watches[1].ready) accept_waiting();
}

// Every parked request is given up on: answered at once if its job has not started (one send, no
// waiting for the client), else abandoned. An answer sent in full (the 503s just given among them)
// is closed in order, so that its client reads it. Everything else gets no answer now and is reset
// rather than closed in order, so that none of this server's connections stays active on the port
// and the next server (a plugin reload) can bind it at once: Windows refuses that bind, under
// SO_EXCLUSIVEADDRUSE, while a connection accepted on the port is still active, as a closed one is
// until its peer closes too.
void Server::stop() {
  for (const ParkedRequest& parked : table_.parked()) {
    if (const std::optional<SharedResponse> answer = parked.job->give_up()) answer_parked(parked, *answer);
  }
  std::vector<ConnectionId> answered;
  for (const Interest& interest : table_.interests()) {
    if (table_.phase(interest.id) == Phase::discarding) answered.push_back(interest.id);
  }
  table_.close_all();
  for (const Order& order : table_.take_orders()) {
    // Nothing is begun at a stop; a request that was to begin was given up on above.
    if (order.kind == Order::close_if_quiet || order.kind == Order::begin) continue;
    if (order.kind == Order::shut_send) {
      net::shut_send(order.id);
    } else if (std::find(answered.begin(), answered.end(), order.id) != answered.end()) {
      net::close_connection(order.id);
    } else {
      net::abort_connection(order.id);
    }
    if (order.abandoned) order.abandoned->abandon();
  }
}

// Carries out what the table ordered, and what it orders meanwhile. Runs before any accept, so a
// closed number cannot come back as a new connection while the table still knows it. A parked
// connection that is closed no longer waits for its job, which is withdrawn if it has not started.
void Server::carry_out() {
  for (std::vector<Order> orders = table_.take_orders(); !orders.empty(); orders = table_.take_orders()) {
    for (const Order& order : orders) {
      if (order.kind == Order::begin) {
        order.begun->begin();
      } else if (order.kind == Order::close) {
        net::close_connection(order.id);
      } else if (order.kind == Order::shut_send) {
        net::shut_send(order.id);
      } else {
        check_input(order.id);
      }
      if (order.abandoned) order.abandoned->abandon();
    }
  }
}

// An answer is out: one look for what the client sent beyond its request, so that a close never
// leaves its bytes unread (a reset, which could destroy the answer on its way).
void Server::check_input(net::Socket connection) {
  char chunk[kReceiveSize];
  const std::ptrdiff_t n = net::receive_some(connection, chunk, sizeof chunk);
  if (n == net::kWouldBlock) {
    table_.checked_input(connection, true);
  } else if (n == 0) {
    table_.ended(connection);
  } else if (n < 0) {
    table_.failed(connection);
  } else {
    table_.received(connection, std::string_view(chunk, static_cast<std::size_t>(n)), clock_->now());
    table_.checked_input(connection, false);
  }
}

void Server::drain_waker() {
  char bytes[64];
  while (net::receive_some(waker_->poll_handle(), bytes, sizeof bytes) > 0) {
  }
}

void Server::read_from(net::Socket connection) {
  char chunk[kReceiveSize];
  const std::ptrdiff_t n = net::receive_some(connection, chunk, sizeof chunk);
  if (n == net::kWouldBlock) return;
  if (n == 0) {
    table_.ended(connection);  // the peer shut its side: an incomplete request gets no answer
    return;
  }
  if (n < 0) {
    table_.failed(connection);
    return;
  }
  // A read that found fewer bytes than it had room for took everything the client had sent.
  table_.received(connection, std::string_view(chunk, static_cast<std::size_t>(n)), clock_->now(),
                  static_cast<std::size_t>(n) < sizeof chunk);
}

// Sends as much of the answer as the socket takes now: the head, then a shared body.
void Server::write_to(net::Socket connection) {
  for (;;) {
    const std::string_view rest = table_.unsent(connection);
    if (rest.empty()) return;
    const std::ptrdiff_t n = net::send_some(connection, rest.data(), rest.size());
    if (n == net::kWouldBlock) return;
    if (n <= 0) {
      table_.failed(connection);
      return;
    }
    table_.sent(connection, static_cast<std::size_t>(n), clock_->now());
    if (static_cast<std::size_t>(n) < rest.size()) return;
  }
}

// One request at a time through the gate, and its answer sent as far as the socket takes it at once,
// or the connection parked with its job when the handler handed back pending work. Even when a stop
// has begun meanwhile, a request being handled is answered.
void Server::answer_complete() {
  while (!stopping_.load()) {
    const auto connection = table_.next_complete();
    if (!connection) break;
    GateOutcome outcome =
        gate_request(*table_.request(*connection), port_, allowed_origins_, handler_, &refusals_);
    if (outcome.pending) {
      const Millis limit = clock_->now() + outcome.pending->time_limit_ms();
      table_.park(*connection, outcome.pending, std::move(outcome.origin), limit,
                  outcome.pending->document());
      outcome.pending->notify_when_done([line = wake_line_] { line->wake(); });
      continue;
    }
    table_.answer(*connection, std::move(outcome.text), nullptr, clock_->now());
    write_to(*connection);
  }
  finish_parked();
}

void Server::answer_parked(const ParkedRequest& parked, const SharedResponse& response) {
  AnswerText text = answer_text(response, parked.origin);
  table_.answer(parked.id, std::move(text.head), std::move(text.body), clock_->now());
  write_to(parked.id);
}

void Server::finish_parked() {
  for (const ParkedRequest& parked : table_.parked()) {
    if (const std::optional<SharedResponse> result = finished_result(*parked.job))
      answer_parked(parked, *result);
  }
  carry_out();
}

// Past its limit, a job that has not started is withdrawn and its request answered; one that has
// started is waited for.
void Server::give_up_due(Millis now) {
  for (const ParkedRequest& parked : table_.due_for_game(now)) {
    if (const std::optional<SharedResponse> answer = parked.job->give_up()) {
      answer_parked(parked, *answer);
    } else {
      table_.wait_without_limit(parked.id);
    }
  }
  carry_out();
}

void Server::accept_waiting() {
  // Accepting eagerly keeps the listen backlog empty: every waiting connection is taken before the
  // next request is handled, so clients that connect meanwhile still find room in it. A browser
  // sends its request right behind the handshake, so what is here already is read and answered at
  // once, without another wait. A full table makes room by evicting (see ConnectionTable::evict_one).
  std::deque<net::Socket> taken;
  bool backlog_empty = false;  // one accept found nothing
  bool just_evicted = false;   // an eviction for want of handles, with no accept since
  for (int accepts = 0; !stopping_.load();) {
    while (!backlog_empty && accepts < kAcceptsPerPass && table_.can_add()) {
      const net::Accepted accepted = net::accept_connection(listener_->get());
      if (accepted.socket == net::kNoSocket) {
        if (accepted.out_of_handles) {
          // Out of handles counts as a full table: make room and accept again; when there is
          // nothing to evict, or the handle freed went elsewhere, rest the listener.
          if (!just_evicted && table_.evict_one(clock_->now())) {
            just_evicted = true;
            carry_out();
            continue;
          }
          listener_off_until_ = clock_->now() + kListenerRest;
        }
        backlog_empty = true;
        break;
      }
      ++accepts;
      just_evicted = false;
      table_.add(accepted.socket, clock_->now());
      carry_out();
      taken.push_back(accepted.socket);
    }
    if (taken.empty()) return;
    const net::Socket next = taken.front();
    taken.pop_front();
    // One evicted meanwhile is no longer in the table (its number may even be a newer connection's).
    if (table_.phase(next) != Phase::reading) continue;
    read_from(next);
    answer_complete();
    carry_out();
    // Whoever connected while that was answered shows in the next wait; trying the backlog again
    // here would mostly be an accept that finds nothing.
  }
}

}  // namespace http
