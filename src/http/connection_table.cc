#include "http/connection_table.h"

#include <algorithm>
#include <utility>

namespace http {
namespace {

std::size_t answer_size(const std::string& head, const std::shared_ptr<const std::string>& body) {
  return head.size() + (body ? body->size() : 0);
}

}  // namespace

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

// Ranks, lowest evicted first. 0: reading, and read after its fair chance: a client that had time to
// send its request and has not. 1: writing; when the table is full of writers, the one that has moved
// least loses least, and it has not had its answer yet. 2: discarding; its answer is out, but a close
// with its later bytes unread would reset it and could destroy what it has not read. 3: reading, read,
// and still within its fair chance: evicting it costs a client that is on time its answer. kKept:
// never read (a burst of new connections cannot evict one another before any of them could send), or
// its request is with the gate or the game.
constexpr int kKept = 4;

int ConnectionTable::eviction_rank(const Connection& c) const {
  switch (c.phase) {
    case Phase::reading:
      if (c.tried_at == kNever) return kKept;
      return c.tried_at - c.accepted_at >= limits_.fair_chance ? 0 : 3;
    case Phase::writing:
      return 1;
    case Phase::discarding:
      return 2;
    case Phase::complete:
    case Phase::awaiting_game:
      break;
  }
  return kKept;
}

// Within a rank the one accepted first goes; among writers, one that had its fair chance before one
// that has not, then the one that has sent the fewest bytes.
const ConnectionTable::Connection* ConnectionTable::eviction_candidate(Millis now) const {
  // A writer handed its answer only just now (an honest reader of a large document whose first
  // sends took little) has not yet had the chance to read that slow readers writing for seconds had.
  const auto had_chance = [&](const Connection& c) { return now - c.answered_at >= limits_.fair_chance; };
  const Connection* best = nullptr;
  int best_rank = kKept;
  for (const Connection& c : connections_) {
    const int r = eviction_rank(c);
    if (r == kKept || r > best_rank) continue;
    bool better = best == nullptr || r < best_rank || c.order < best->order;
    if (best != nullptr && r == 1 && best_rank == 1) {
      if (had_chance(c) != had_chance(*best)) {
        better = had_chance(c);
      } else if (c.count != best->count) {
        better = c.count < best->count;
      }
    }
    if (better) {
      best = &c;
      best_rank = r;
    }
  }
  return best;
}

bool ConnectionTable::can_add() const {
  // Whether there is a candidate does not depend on the time, only which one it is.
  return connections_.size() < limits_.max_open || eviction_candidate(0) != nullptr;
}

bool ConnectionTable::evict_one(Millis now) {
  const Connection* c = eviction_candidate(now);
  if (c == nullptr) return false;
  close(c->id);
  return true;
}

bool ConnectionTable::add(ConnectionId id, Millis now) {
  if (find(id) != nullptr || !can_add()) return false;
  if (connections_.size() >= limits_.max_open) evict_one(now);
  Connection c;
  c.id = id;
  c.order = accepted_++;
  c.accepted_at = now;
  c.last_progress = now;
  connections_.push_back(std::move(c));
  return true;
}

void ConnectionTable::mark_tried(Connection& c, Millis at) {
  if (c.tried_at == kNever || at > c.tried_at) c.tried_at = at;
}

void ConnectionTable::read_tried(ConnectionId id, Millis at) {
  if (Connection* c = find(id)) mark_tried(*c, at);
}

void ConnectionTable::drop_input(Connection& c, std::size_t size) {
  c.dropped += size;
  if (c.dropped > limits_.discard_bytes) close(c.id);
}

void ConnectionTable::received(ConnectionId id, std::string_view bytes, Millis now, bool took_everything) {
  Connection* c = find(id);
  if (c == nullptr || bytes.empty()) return;
  mark_tried(*c, now);
  c->read_to_end = took_everything;
  if (c->phase != Phase::reading) {
    if (c->phase != Phase::complete) drop_input(*c, bytes.size());
    return;
  }
  c->last_progress = now;
  c->bytes.append(bytes);
  RequestRead read = read_request(c->bytes, limits_.largest_request);
  if (read.outcome == RequestRead::Outcome::incomplete) return;
  c->phase = Phase::complete;
  c->read = std::move(read);
  if (c->read.outcome == RequestRead::Outcome::too_large) {
    c->bytes = std::string();
    c->too_large = true;
    count_refusal(refusals_, &RefusalCounts::too_large);
  }
}

void ConnectionTable::begin_pass() {
  for (Connection& c : connections_) c.read_to_end = false;
}

void ConnectionTable::ended(ConnectionId id) {
  Connection* c = find(id);
  if (c == nullptr) return;
  if (c->phase == Phase::reading || c->phase == Phase::discarding) {
    close(id);
  } else {
    c->input_ended = true;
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

const RequestRead* ConnectionTable::request(ConnectionId id) const {
  const Connection* c = find(id);
  if (c == nullptr || c->phase != Phase::complete) return nullptr;
  return &c->read;
}

void ConnectionTable::park(ConnectionId id, std::shared_ptr<Pending> job, std::string origin, Millis until,
                           std::uint64_t document) {
  Connection* c = find(id);
  if (c == nullptr || c->phase != Phase::complete || job == nullptr) return;
  c->bytes = std::string();  // the request is no longer needed
  c->read = RequestRead();
  c->phase = Phase::awaiting_game;
  c->job = std::move(job);
  c->origin = std::move(origin);
  c->until = until;
  c->document = document;
  c->begun = document == 0;
  begin_waiting();
}

// A connection that keeps its document in flight: its job was begun, or its answer holds the body.
bool ConnectionTable::holds(const Connection& c) const {
  if (c.document == 0) return false;
  return (c.phase == Phase::awaiting_game && c.begun) || c.phase == Phase::writing;
}

bool ConnectionTable::in_flight(std::uint64_t document) const {
  return std::any_of(connections_.begin(), connections_.end(),
                     [&](const Connection& c) { return holds(c) && c.document == document; });
}

std::size_t ConnectionTable::documents_in_flight() const {
  std::vector<std::uint64_t> seen;
  for (const Connection& c : connections_) {
    if (holds(c) && std::find(seen.begin(), seen.end(), c.document) == seen.end()) seen.push_back(c.document);
  }
  return seen.size();
}

std::size_t ConnectionTable::held_bytes() const {
  std::vector<const std::string*> seen;
  std::size_t bytes = 0;
  for (const Connection& c : connections_) {
    if (c.phase != Phase::writing || !c.body) continue;
    if (std::find(seen.begin(), seen.end(), c.body.get()) != seen.end()) continue;
    seen.push_back(c.body.get());
    bytes += c.body->size();
  }
  return bytes;
}

bool ConnectionTable::someone_waits_for_a_document() const {
  return std::any_of(connections_.begin(), connections_.end(),
                     [](const Connection& c) { return c.phase == Phase::awaiting_game && !c.begun; });
}

// The document whose answers may be let go first: held by answers alone (none of its requests still
// awaits the game), the one whose latest answer was handed over first; with that moment.
std::optional<std::pair<Millis, std::uint64_t>> ConnectionTable::oldest_releasable() const {
  std::optional<std::pair<Millis, std::uint64_t>> oldest;
  for (const Connection& c : connections_) {
    if (!holds(c)) continue;
    Millis latest = c.answered_at;
    bool answers_only = true;
    for (const Connection& o : connections_) {
      if (!holds(o) || o.document != c.document) continue;
      if (o.phase != Phase::writing) answers_only = false;
      latest = std::max(latest, o.answered_at);
    }
    if (answers_only && (!oldest || std::make_pair(latest, c.document) < *oldest))
      oldest = std::make_pair(latest, c.document);
  }
  return oldest;
}

// Lets every request that waits for a document in flight join it, and begins the documents of the
// requests that waited longest while there is room. A job is begun only here, after its request
// arrived, so the document it reads is still read after every request that shares it.
void ConnectionTable::begin_waiting() {
  if (closing_all_) return;
  std::size_t count = documents_in_flight();
  const std::size_t room = std::max<std::size_t>(limits_.documents, 1);
  for (Connection& c : connections_) {
    if (c.phase != Phase::awaiting_game || c.begun) continue;
    if (in_flight(c.document)) {
      c.begun = true;
    } else if (count < room) {
      c.begun = true;
      ++count;
      orders_.push_back(Order{Order::begin, c.id, nullptr, c.job});
    }
  }
}

void ConnectionTable::wait_without_limit(ConnectionId id) {
  Connection* c = find(id);
  if (c != nullptr && c->phase == Phase::awaiting_game) c->until = kNever;
}

void ConnectionTable::answer(ConnectionId id, std::string head, std::shared_ptr<const std::string> body,
                             Millis now) {
  Connection* c = find(id);
  if (c == nullptr || (c->phase != Phase::complete && c->phase != Phase::awaiting_game)) return;
  c->job.reset();  // answered, even if with nothing: the job is no longer abandoned on close
  if (answer_size(head, body) == 0) {
    close(id);
    return;
  }
  if (!body || !c->begun) c->document = 0;  // nothing large held, or nothing begun to count
  c->begun = false;
  c->answered_at = now;
  c->origin = std::string();
  c->read = RequestRead();
  c->bytes = std::move(head);
  c->body = std::move(body);
  c->count = 0;
  c->phase = Phase::writing;
  // The time the gate and the game took is not the client's silence.
  c->last_progress = now;
  begin_waiting();
}

std::string_view ConnectionTable::unsent(ConnectionId id) const {
  const Connection* c = find(id);
  if (c == nullptr || c->phase != Phase::writing) return {};
  if (c->count < c->bytes.size()) return std::string_view(c->bytes).substr(c->count);
  if (!c->body) return {};
  return std::string_view(*c->body).substr(c->count - c->bytes.size());
}

void ConnectionTable::sent(ConnectionId id, std::size_t count, Millis now) {
  Connection* c = find(id);
  if (c == nullptr || c->phase != Phase::writing || count == 0) return;
  c->count += std::min(count, unsent(id).size());
  c->last_progress = now;
  if (c->count < answer_size(c->bytes, c->body)) return;
  if (c->input_ended) {
    close(id);
    return;
  }
  // Closing with the client's bytes unread would reset the connection and could destroy the answer
  // before the client reads it. A client that may still be sending gets a lingering close: our side
  // shut, then what still comes dropped, for a bounded while. Any other is closed at once once it is
  // known that nothing waits to be read: from the request's last read, when it took everything in
  // this same pass, else from the worker's look.
  const bool may_send = c->too_large || c->dropped > 0;
  if (!may_send && c->read_to_end) {
    close(id);
    return;
  }
  c->phase = Phase::discarding;
  c->bytes = std::string();
  c->body.reset();
  c->document = 0;
  begin_waiting();
  c->until = now + limits_.discard_time;
  c->quiet_check = !may_send;
  orders_.push_back(Order{may_send ? Order::shut_send : Order::close_if_quiet, id});
}

void ConnectionTable::checked_input(ConnectionId id, bool nothing_unread) {
  Connection* c = find(id);
  if (c == nullptr || !c->quiet_check) return;
  c->quiet_check = false;
  if (nothing_unread) {
    close(id);
  } else {
    orders_.push_back(Order{Order::shut_send, id});
  }
}

Millis ConnectionTable::deadline(const Connection& c) const {
  switch (c.phase) {
    case Phase::reading:
      return std::min(c.last_progress + limits_.no_progress, c.accepted_at + limits_.overall);
    case Phase::writing:
      // No fixed total: a reader that keeps taking bytes may take as long as the answer needs.
      return c.last_progress + limits_.no_progress;
    case Phase::awaiting_game:
    case Phase::discarding:
      return c.until;
    case Phase::complete:
      break;
  }
  return kNever;
}

void ConnectionTable::expire(Millis now) {
  std::vector<ConnectionId> due;
  for (const Connection& c : connections_) {
    // A complete request is handed to the gate in the same pass that completed it; it is never cut.
    // One awaiting the game is answered by the caller when its limit passes.
    if (c.phase == Phase::complete || c.phase == Phase::awaiting_game || deadline(c) > now) continue;
    due.push_back(c.id);
    // A request begun, or an answer not taken, counts; a silent connection, a 413 left unread (it
    // counted as too large) and the end of an answer's lingering close do not.
    const bool begun = c.phase == Phase::reading && !c.bytes.empty();
    if (begun || (c.phase == Phase::writing && !c.too_large))
      count_refusal(refusals_, &RefusalCounts::timed_out);
  }
  for (ConnectionId id : due) close(id);
  // A request waits for a document while as many as allowed are in flight: the answers of the
  // oldest one that had their fair chance are let go, so that slow readers cannot keep documents
  // from honest requests for ever.
  while (someone_waits_for_a_document() &&
         documents_in_flight() >= std::max<std::size_t>(limits_.documents, 1)) {
    const auto oldest = oldest_releasable();
    if (!oldest || oldest->first + limits_.document_fair_chance > now) break;
    std::vector<ConnectionId> holders;
    for (const Connection& c : connections_) {
      if (holds(c) && c.document == oldest->second) holders.push_back(c.id);
    }
    for (ConnectionId id : holders) {
      close(id);
      count_refusal(refusals_, &RefusalCounts::let_go);
    }
  }
}

// Every limit, kNever included, is at or before kNever.
std::vector<ParkedRequest> ConnectionTable::parked() const { return due_for_game(kNever); }

std::vector<ParkedRequest> ConnectionTable::due_for_game(Millis now) const {
  std::vector<ParkedRequest> due;
  for (const Connection& c : connections_) {
    if (c.phase == Phase::awaiting_game && c.until <= now)
      due.push_back(ParkedRequest{c.id, c.job, c.origin, c.begun});
  }
  return due;
}

std::optional<Millis> ConnectionTable::next_deadline() const {
  std::optional<Millis> earliest;
  for (const Connection& c : connections_) {
    const Millis d = deadline(c);
    if (d == kNever) continue;
    if (!earliest || d < *earliest) earliest = d;
  }
  if (someone_waits_for_a_document() &&
      documents_in_flight() >= std::max<std::size_t>(limits_.documents, 1)) {
    if (const auto oldest = oldest_releasable()) {
      const Millis d = oldest->first + limits_.document_fair_chance;
      if (!earliest || d < *earliest) earliest = d;
    }
  }
  return earliest;
}

void ConnectionTable::close_all() {
  closing_all_ = true;
  while (!connections_.empty()) close(connections_.front().id);
  closing_all_ = false;
}

std::vector<Interest> ConnectionTable::interests() const {
  std::vector<Interest> out;
  out.reserve(connections_.size());
  for (const Connection& c : connections_) {
    if (c.phase == Phase::complete) continue;
    if (c.phase == Phase::awaiting_game && c.input_ended) continue;
    out.push_back(Interest{c.id, c.phase == Phase::writing});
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
  std::shared_ptr<Pending> abandoned = std::move(it->job);
  const bool released = holds(*it);
  connections_.erase(it);
  orders_.push_back(Order{Order::close, id, std::move(abandoned)});
  if (released) begin_waiting();
}

}  // namespace http
