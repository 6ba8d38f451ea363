#include "http/connection_table.h"

#include <algorithm>
#include <utility>

#include "http/framing.h"
#include "http/response.h"

namespace http {

ConnectionTable::ConnectionTable(ConnectionLimits limits, RefusalCounts* refusals)
    : limits_(limits), refusals_(refusals) {}

ConnectionTable::Connection* ConnectionTable::find(ConnectionId id) {
  for (Connection& c : connections_) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

const ConnectionTable::Connection* ConnectionTable::find(ConnectionId id) const {
  for (const Connection& c : connections_) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

// Waiting longest without a complete request: the earliest accepted that is reading; one that is
// discarding has had its answer and goes next. A request being answered or written is never taken.
const ConnectionTable::Connection* ConnectionTable::eviction_candidate() const {
  const Connection* best = nullptr;
  for (const Connection& c : connections_) {
    if (c.phase != Phase::reading && c.phase != Phase::discarding) continue;
    if (best == nullptr) {
      best = &c;
      continue;
    }
    const bool c_reading = c.phase == Phase::reading;
    const bool best_reading = best->phase == Phase::reading;
    if (c_reading != best_reading) {
      if (c_reading) best = &c;
    } else if (c.order < best->order) {
      best = &c;
    }
  }
  return best;
}

bool ConnectionTable::can_add() const {
  return connections_.size() < limits_.max_open || eviction_candidate() != nullptr;
}

bool ConnectionTable::add(ConnectionId id, Millis now) {
  if (find(id) != nullptr || !can_add()) return false;
  if (connections_.size() >= limits_.max_open) close(eviction_candidate()->id);
  Connection c;
  c.id = id;
  c.order = accepted_++;
  c.accepted_at = now;
  c.last_progress = now;
  connections_.push_back(std::move(c));
  return true;
}

void ConnectionTable::received(ConnectionId id, std::string_view bytes, Millis now) {
  Connection* c = find(id);
  if (c == nullptr || bytes.empty()) return;
  if (c->phase == Phase::discarding) {
    c->count += bytes.size();
    if (c->count > limits_.discard_bytes) close(id);
    return;
  }
  if (c->phase != Phase::reading) return;
  c->last_progress = now;
  c->bytes.append(bytes);
  if (c->bytes.size() > limits_.largest_request) {
    // Too large even if those bytes would form a whole request; no CORS headers on this answer.
    c->bytes = format_response(413, "", error_response(413, "too large").body, "");
    c->too_large = true;
    c->phase = Phase::writing;
    count_refusal(refusals_, &RefusalCounts::too_large);
  } else if (bytes_still_needed(c->bytes) == 0) {
    c->phase = Phase::complete;
  }
}

void ConnectionTable::failed(ConnectionId id) {
  if (find(id) != nullptr) close(id);
}

std::optional<ConnectionId> ConnectionTable::next_complete() const {
  for (const Connection& c : connections_) {
    if (c.phase == Phase::complete) return c.id;
  }
  return std::nullopt;
}

std::string_view ConnectionTable::request(ConnectionId id) const {
  const Connection* c = find(id);
  if (c == nullptr || c->phase != Phase::complete) return {};
  return c->bytes;
}

void ConnectionTable::answer(ConnectionId id, std::string text, Millis now) {
  Connection* c = find(id);
  if (c == nullptr || c->phase != Phase::complete) return;
  c->bytes = std::move(text);
  c->count = 0;
  c->phase = Phase::writing;
  // The gate's own run time is not the client's silence.
  c->last_progress = now;
  if (c->bytes.empty()) close(id);
}

std::string_view ConnectionTable::unsent(ConnectionId id) const {
  const Connection* c = find(id);
  if (c == nullptr || c->phase != Phase::writing) return {};
  return std::string_view(c->bytes).substr(c->count);
}

void ConnectionTable::sent(ConnectionId id, std::size_t count, Millis now) {
  Connection* c = find(id);
  if (c == nullptr || c->phase != Phase::writing || count == 0) return;
  c->count += std::min(count, c->bytes.size() - c->count);
  c->last_progress = now;
  if (c->count < c->bytes.size()) return;
  if (!c->too_large) {
    close(id);
    return;
  }
  // Closing with the client's bytes unread would reset the connection and could destroy the 413
  // before the client reads it: shut our side, then drop what still comes, for a bounded while.
  c->phase = Phase::discarding;
  c->bytes = std::string();
  c->count = 0;
  c->discard_until = now + limits_.discard_time;
  orders_.push_back(Order{Order::shut_send, id});
}

Millis ConnectionTable::deadline(const Connection& c) const {
  if (c.phase == Phase::discarding) return c.discard_until;
  if (c.phase == Phase::complete) return c.accepted_at + limits_.overall;
  return std::min(c.last_progress + limits_.no_progress, c.accepted_at + limits_.overall);
}

void ConnectionTable::expire(Millis now) {
  std::vector<ConnectionId> due;
  for (const Connection& c : connections_) {
    // A complete request is handed to the gate in the same pass that completed it; it is never cut.
    if (c.phase == Phase::complete || deadline(c) > now) continue;
    due.push_back(c.id);
    // A request begun, or an answer not taken, counts; a silent connection and the end of a 413's
    // discarding do not.
    const bool begun = c.phase == Phase::reading && !c.bytes.empty();
    if (begun || (c.phase == Phase::writing && !c.too_large))
      count_refusal(refusals_, &RefusalCounts::timed_out);
  }
  for (ConnectionId id : due) close(id);
}

std::optional<Millis> ConnectionTable::next_deadline() const {
  std::optional<Millis> earliest;
  for (const Connection& c : connections_) {
    if (c.phase == Phase::complete) continue;
    const Millis d = deadline(c);
    if (!earliest || d < *earliest) earliest = d;
  }
  return earliest;
}

void ConnectionTable::close_all() {
  while (!connections_.empty()) close(connections_.front().id);
}

std::vector<Interest> ConnectionTable::interests() const {
  std::vector<Interest> out;
  out.reserve(connections_.size());
  for (const Connection& c : connections_) {
    if (c.phase != Phase::complete) out.push_back(Interest{c.id, c.phase == Phase::writing});
  }
  return out;
}

std::vector<Order> ConnectionTable::take_orders() { return std::exchange(orders_, {}); }

std::optional<Phase> ConnectionTable::phase(ConnectionId id) const {
  const Connection* c = find(id);
  if (c == nullptr) return std::nullopt;
  return c->phase;
}

void ConnectionTable::close(ConnectionId id) {
  const auto it = std::find_if(connections_.begin(), connections_.end(),
                               [id](const Connection& c) { return c.id == id; });
  if (it == connections_.end()) return;
  connections_.erase(it);
  orders_.push_back(Order{Order::close, id});
}

}  // namespace http
