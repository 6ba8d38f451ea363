// The server's connection table: what each open connection is doing (reading its request, waiting for
// the gate, having its answer written, discarding what a too-large sender still sends), with the
// table limit and every deadline. Pure bookkeeping on a clock the caller passes in: the worker thread
// does the system calls and carries out the closes this table orders, and a fuzz target drives it with
// arbitrary arrivals. Used by one thread at a time; never throws except std::bad_alloc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/refusal_counts.h"

namespace http {

using ConnectionId = std::uintptr_t;  // the socket handle; unique among open connections
using Millis = std::int64_t;          // a monotonic clock in milliseconds

struct ConnectionLimits {
  std::size_t max_open = 64;
  std::size_t largest_request = 65536;  // a buffer that grows past it is answered 413
  Millis no_progress = 3000;            // without a byte read or sent: closed
  Millis overall = 10000;               // from accept to the end of the answer
  Millis discard_time = 1000;           // after a 413, how long what still arrives is discarded
  std::size_t discard_bytes = 1 << 20;  // ... and how much of it
};

enum class Phase {
  reading,     // waiting for the rest of the request
  complete,    // the request is whole; the gate has not answered it yet
  writing,     // the answer is being sent
  discarding,  // a 413 was sent and the sending side shut; reading and dropping what still arrives
};

// What the worker must do to a socket. After `close` the id is no longer in the table.
struct Order {
  enum Kind { close, shut_send } kind;
  ConnectionId id;
};

inline bool operator==(const Order& a, const Order& b) { return a.kind == b.kind && a.id == b.id; }

// One socket the worker waits on, and for what.
struct Interest {
  ConnectionId id;
  bool write;  // false: wait until readable
};

class ConnectionTable {
 public:
  // `refusals`, when given, counts the 413 answers and the connections that time out with a request
  // begun or an answer unsent; it must outlive the table.
  explicit ConnectionTable(ConnectionLimits limits = {}, RefusalCounts* refusals = nullptr);

  // True when a new connection can be taken: there is room, or a connection that may be evicted.
  [[nodiscard]] bool can_add() const;
  // Takes a new connection. When the table is full it first orders closed the connection that has
  // waited longest without a complete request (one that is reading, else one that is discarding).
  // Returns false, changing nothing, when no room can be made (see can_add) or `id` is already open.
  bool add(ConnectionId id, Millis now);

  // Bytes read from `id`. Reading: appended; past `largest_request` the 413 answer replaces the
  // request, otherwise the framing may make it complete. Discarding: counted and dropped, and past
  // `discard_bytes` the connection is ordered closed. Ignored for ids not open or in other phases.
  void received(ConnectionId id, std::string_view bytes, Millis now);
  // The peer closed, reset, or a receive or send failed: `id` is ordered closed, answered or not.
  void failed(ConnectionId id);

  // A connection whose request is complete and not yet answered, if any.
  [[nodiscard]] std::optional<ConnectionId> next_complete() const;
  // The request bytes of a complete connection (valid until the next call that changes the table);
  // empty for any other id.
  [[nodiscard]] std::string_view request(ConnectionId id) const;
  // The gate's answer for a complete connection; it then waits to be written. Ignored otherwise.
  void answer(ConnectionId id, std::string text, Millis now);

  // The bytes of the answer still to send (empty unless writing; valid until the next change).
  [[nodiscard]] std::string_view unsent(ConnectionId id) const;
  // `count` bytes of `unsent(id)` were sent. Once all are, a normal answer is ordered closed and a 413
  // is ordered shut for sending, then discards what still arrives.
  void sent(ConnectionId id, std::size_t count, Millis now);

  // Orders closed every connection whose no-progress, overall or discard deadline has passed.
  void expire(Millis now);
  // The earliest deadline of any open connection; nothing when none is open.
  [[nodiscard]] std::optional<Millis> next_deadline() const;
  // Orders every open connection closed (the server is stopping).
  void close_all();

  // What to wait for on each open connection; none for a complete one.
  [[nodiscard]] std::vector<Interest> interests() const;
  // The orders given since the last call, oldest first.
  [[nodiscard]] std::vector<Order> take_orders();

  [[nodiscard]] std::size_t open_count() const { return connections_.size(); }
  [[nodiscard]] std::optional<Phase> phase(ConnectionId id) const;

 private:
  struct Connection {
    ConnectionId id;
    Phase phase = Phase::reading;
    std::uint64_t order;  // accept order, so ties in time still have a longest waiter
    Millis accepted_at;
    Millis last_progress;
    Millis discard_until = 0;
    std::string bytes;      // the request while reading, the answer while writing
    std::size_t count = 0;  // bytes sent while writing, bytes dropped while discarding
    bool too_large = false;
  };

  Connection* find(ConnectionId id);
  const Connection* find(ConnectionId id) const;
  Millis deadline(const Connection& c) const;
  void close(ConnectionId id);
  const Connection* eviction_candidate() const;

  ConnectionLimits limits_;
  RefusalCounts* refusals_;
  std::vector<Connection> connections_;
  std::vector<Order> orders_;
  std::uint64_t accepted_ = 0;
};

}  // namespace http
