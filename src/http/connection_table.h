// The server's connection table: what each open connection is doing (reading its request, waiting for
// the gate, awaiting the game with the job it waits for, having its answer written, discarding what
// arrives after the answer), with the table limit, the eviction rules and every deadline. Pure
// bookkeeping on a clock the caller passes in: it holds a parked request's job but never calls it;
// the worker thread does the system calls, runs the jobs and carries out the orders this table
// gives, and a fuzz target drives it with arbitrary arrivals. Used by one thread at a time; never
// throws except std::bad_alloc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "http/clock.h"
#include "http/handler.h"
#include "http/read_request.h"
#include "http/refusal_counts.h"

namespace http {

using ConnectionId = std::uintptr_t;  // the socket handle; unique among open connections

inline constexpr Millis kNever = std::numeric_limits<Millis>::max();

struct ConnectionLimits {
  std::size_t max_open = 64;
  std::size_t largest_request = 65536;  // a request that grows past it is too large (the gate's 413)
  Millis no_progress = 3000;            // reading or writing without a byte moved: closed
  Millis overall = 10000;               // from accept to a complete request
  Millis discard_time = 1000;           // after an answer, how long what still arrives is discarded
  // A reading connection is a fair target for eviction only once a read was tried this long after
  // its accept: a client sends its request right behind its connect, but a busy client may be late.
  Millis fair_chance = 1000;
  std::size_t discard_bytes = 1 << 20;  // ... and how much of it
  // Large documents in flight at once (at least 1): from the moment the work that reads one begins
  // until the last answer sharing it is sent or let go. A request for another one waits, its work not
  // begun, until one is released (see park).
  std::size_t documents = 2;
  // A document's answers are let go, for a request that waits for a document, only once every one of
  // them has been writing this long: ample for an honest client to read the largest one.
  Millis document_fair_chance = 2000;
};

enum class Phase {
  reading,        // waiting for the rest of the request
  complete,       // the request is whole, bad or too large; the gate has not answered it yet
  awaiting_game,  // the gate handed the request to the game thread; its answer comes later
  writing,        // the answer is being sent
  discarding,     // the answer was sent and the sending side shut; reading and dropping what arrives
};

// What the worker must do to a socket. After `close` the id is no longer in the table; the close of
// a connection still awaiting its job carries that job, which nobody waits for any more: the worker
// abandons it. `close_if_quiet`: an answer is out and nothing says the client is still sending; the
// worker finds out whether input waits unread (one receive) and reports it (see checked_input).
// `begin`: the parked connection's document may now be read: the worker begins `begun` (once per
// document).
struct Order {
  enum Kind { close, shut_send, close_if_quiet, begin } kind;
  ConnectionId id;
  std::shared_ptr<Pending> abandoned = nullptr;
  std::shared_ptr<Pending> begun = nullptr;
};

inline bool operator==(const Order& a, const Order& b) { return a.kind == b.kind && a.id == b.id; }

// A connection awaiting the game, and what it waits for.
struct ParkedRequest {
  ConnectionId id;
  std::shared_ptr<Pending> job;  // never null
  std::string origin;            // the request's Origin, echoed by the finished answer
  bool begun = true;             // false while it waits for a document to be released
};

// One socket the worker waits on, and for what.
struct Interest {
  ConnectionId id;
  bool write;  // false: wait until readable
};

class ConnectionTable {
 public:
  // `refusals`, when given, counts the requests too large, the connections that time out with a
  // request begun or an answer unsent, and the answers let go for a request that waits for a
  // document; it must outlive the table.
  explicit ConnectionTable(ConnectionLimits limits = {}, RefusalCounts* refusals = nullptr);

  // True when a new connection can be taken: there is room, or a connection that may be evicted.
  [[nodiscard]] bool can_add() const;
  // Takes a new connection. When the table is full it first evicts (see evict_one). Returns false,
  // changing nothing, when no room can be made (see can_add) or `id` is already open.
  bool add(ConnectionId id, Millis now);
  // Orders closed the connection whose loss costs least, so that eviction never takes an answer
  // already written nor a request that had no fair chance to arrive: first a reading connection that
  // had its fair chance (the one accepted first); else a writer, first one whose answer was handed
  // over `fair_chance` or more before `now` (the one that has sent the fewest bytes), then the one
  // that has sent the fewest bytes; else the oldest discarding one; only then a reading connection
  // still within its fair chance (the one accepted first). A connection never read, one whose request
  // is with the gate or the game, is never evicted. Returns false when there is none.
  bool evict_one(Millis now);

  // `id` has been read: the worker watched it through a wait that began at `at`, so whatever the
  // client had sent by then has been read. From now on it may be evicted, and once a read was tried
  // `fair_chance` after its accept it goes before any answer.
  void read_tried(ConnectionId id, Millis at);
  // Bytes read from `id` (a read tried at `now`); `took_everything`: the read took all the client had
  // sent (it found fewer bytes than it had room for). Reading: appended, and read (read_request): past
  // `largest_request` the request is complete as too large, whatever it holds, and its bytes are
  // dropped; else it may be complete, or bad. Awaiting the game, writing or discarding: counted and
  // dropped, and past `discard_bytes` the connection is ordered closed.
  void received(ConnectionId id, std::string_view bytes, Millis now, bool took_everything = false);
  // The worker's wait has returned: a read made before it is no longer known to have taken
  // everything (see sent).
  void begin_pass();
  // The peer shut its sending side. Reading or discarding: ordered closed. Awaiting the game or
  // writing: nothing more is read, and once the answer is sent it is closed without lingering.
  void ended(ConnectionId id);
  // The peer reset, or a receive or send failed: `id` is ordered closed, answered or not.
  void failed(ConnectionId id);

  // A connection whose request is complete and not yet answered, if any.
  [[nodiscard]] std::optional<ConnectionId> next_complete() const;
  // What the request reader found in a complete connection's bytes, for the gate (valid until the
  // next call that changes the table); null for any other id.
  [[nodiscard]] const RequestRead* request(ConnectionId id) const;
  // The gate handed a complete connection's request to `job` (not null), to be answered with
  // `origin`: the connection awaits it until `until`, then due_for_game names it. Ignored in other
  // phases. `document` (not 0) names the large document the job reads, shared by every request that
  // joined the job: a document already in flight is joined at once; otherwise, while `documents`
  // are in flight, the request waits, its job not begun, and a request that waits lets go of the
  // answers of the oldest document once each has had `document_fair_chance` (see expire); whenever
  // there is room, the connection that waited longest is ordered to begin. 0: the job began already
  // and holds nothing large.
  void park(ConnectionId id, std::shared_ptr<Pending> job, std::string origin, Millis until,
            std::uint64_t document = 0);
  // The job of an awaiting connection has started: it is waited for with no limit.
  void wait_without_limit(ConnectionId id);
  // The answer of a complete or awaiting connection: `head`, then `body` when not null (shared with
  // other connections answered from the same document); it then waits to be written, and its job, if
  // any, is let go. An empty answer orders the connection closed. Ignored in other phases, so a late
  // answer is dropped. A body answers a parked document only once its job was ordered to begin (the
  // document stays in flight until its last answer is sent); an answer without a body releases it.
  void answer(ConnectionId id, std::string head, std::shared_ptr<const std::string> body, Millis now);

  // The bytes of the answer still to send, in at most two parts (head rest, else body rest); empty
  // unless writing. Valid until the next change.
  [[nodiscard]] std::string_view unsent(ConnectionId id) const;
  // `count` bytes of `unsent(id)` were sent. Once the whole answer is: closed when the peer had
  // ended; when the client may still be sending (its request was not read whole, or bytes came
  // after it) it lingers: ordered shut for sending, it discards what still arrives; otherwise, when
  // the request's last read took everything the client had sent in this same pass of the worker
  // (see begin_pass), it is ordered closed at once: a look now would find what that read found; else
  // it is ordered closed if quiet, and discards until the worker reports (checked_input).
  void sent(ConnectionId id, std::size_t count, Millis now);
  // The worker's look for unread input after `close_if_quiet`: with nothing unread the connection is
  // ordered closed at once; else (what was found given to `received` first) it lingers as above.
  // Ignored unless such a look is outstanding for `id`.
  void checked_input(ConnectionId id, bool nothing_unread);

  // Orders closed every connection whose no-progress, overall or discard deadline has passed, and,
  // while a request waits for a document with `documents` in flight, every unfinished answer of the
  // oldest document whose answers have all had their `document_fair_chance`.
  // Connections awaiting the game are left to the caller (due_for_game).
  void expire(Millis now);
  // Every connection awaiting the game, oldest first.
  [[nodiscard]] std::vector<ParkedRequest> parked() const;
  // Connections awaiting the game whose limit has passed at `now`: the caller gives up on their jobs
  // (then answers them, or waits without limit).
  [[nodiscard]] std::vector<ParkedRequest> due_for_game(Millis now) const;
  // The earliest deadline of any open connection; nothing when there is none.
  [[nodiscard]] std::optional<Millis> next_deadline() const;
  // Orders every open connection closed (the server is stopping), and every job still awaited
  // abandoned.
  void close_all();

  // What to wait for on each open connection; none for a complete one, nor for one awaiting the game
  // whose peer has ended its side.
  [[nodiscard]] std::vector<Interest> interests() const;
  // The orders given since the last call, oldest first.
  [[nodiscard]] std::vector<Order> take_orders();

  [[nodiscard]] std::size_t open_count() const { return connections_.size(); }
  // Distinct documents in flight: begun for a parked request, or held by an unfinished answer.
  [[nodiscard]] std::size_t documents_in_flight() const;
  // Bytes of the distinct bodies unfinished answers hold (a body shared by many counts once).
  [[nodiscard]] std::size_t held_bytes() const;
  [[nodiscard]] std::optional<Phase> phase(ConnectionId id) const;

 private:
  struct Connection {
    ConnectionId id;
    Phase phase = Phase::reading;
    std::uint64_t order;  // accept order, so ties in time still have a longest waiter
    Millis accepted_at;
    Millis last_progress;
    Millis until = kNever;  // awaiting the game: its limit; discarding: the end of the discard
    std::string bytes;      // the request while reading, the answer's head while writing
    RequestRead read;       // complete: what the request reader found
    std::shared_ptr<const std::string> body;  // the answer's shared body while writing, if any
    std::shared_ptr<Pending> job;             // what it awaits while awaiting the game
    std::string origin;                       // ... and the Origin its answer echoes
    std::size_t count = 0;                    // bytes sent while writing
    std::size_t dropped = 0;                  // bytes dropped after the request was complete
    Millis tried_at = kNever;                 // the latest read tried, if any
    bool input_ended = false;
    bool quiet_check = false;     // a close_if_quiet is outstanding
    bool too_large = false;       // the request grew past its limit: the answer is the 413
    bool read_to_end = false;     // the latest read, in this pass, took everything the client sent
    std::uint64_t document = 0;   // awaiting the game or writing: the large document, if any
    bool begun = false;           // awaiting the game: its document is in flight
    Millis answered_at = kNever;  // writing: when the answer was handed over
  };

  Connection* find(ConnectionId id);
  const Connection* find(ConnectionId id) const;
  Millis deadline(const Connection& c) const;
  void close(ConnectionId id);
  const Connection* eviction_candidate(Millis now) const;
  int eviction_rank(const Connection& c) const;
  void mark_tried(Connection& c, Millis at);
  void drop_input(Connection& c, std::size_t size);
  [[nodiscard]] bool in_flight(std::uint64_t document) const;
  [[nodiscard]] bool holds(const Connection& c) const;
  [[nodiscard]] bool someone_waits_for_a_document() const;
  [[nodiscard]] std::optional<std::pair<Millis, std::uint64_t>> oldest_releasable() const;
  void begin_waiting();

  ConnectionLimits limits_;
  RefusalCounts* refusals_;
  std::vector<Connection> connections_;
  std::vector<Order> orders_;
  std::uint64_t accepted_ = 0;
  bool closing_all_ = false;
};

}  // namespace http
