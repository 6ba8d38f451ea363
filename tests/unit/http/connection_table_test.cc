// The server's connection table on a fake clock: phases as bytes arrive, the answer's path to the
// lingering close, awaiting the game, the table limit and its eviction, and every deadline.
#include "http/connection_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "http/read_request.h"
#include "http/response.h"

namespace http {
namespace {

const std::string kGet = "GET /status HTTP/1.1\r\nHost: 127.0.0.1:45163\r\n\r\n";
const std::string kTooLarge = format_response(413, "", R"({"error":"too large"})", "");

std::vector<Order> closes(ConnectionId id) { return {Order{Order::close, id}}; }
std::vector<Order> shuts(ConnectionId id) { return {Order{Order::shut_send, id}}; }

void answer(ConnectionTable& table, ConnectionId id, std::string text, Millis now) {
  table.answer(id, std::move(text), nullptr, now);
}

TEST(ConnectionTable, BytesMakeARequestCompleteOrTooLarge) {
  const std::string post_head = "POST /import HTTP/1.1\r\nContent-Length: 65000\r\n\r\n";
  using Outcome = RequestRead::Outcome;
  struct Case {
    const char* name;
    std::vector<std::string> arrivals;
    Phase phase;
    Outcome outcome;  // what the table hands the gate once complete
  };
  const Case cases[] = {
      {"head without a length", {kGet}, Phase::complete, Outcome::complete},
      {"head cut before its blank line",
       {kGet.substr(0, kGet.size() - 1)},
       Phase::reading,
       Outcome::incomplete},
      {"head, then the body in two parts",
       {"POST /import HTTP/1.1\r\nContent-Length: 6\r\n\r\n", "abc", "def"},
       Phase::complete,
       Outcome::complete},
      {"body still short",
       {"POST /import HTTP/1.1\r\nContent-Length: 6\r\n\r\n", "abc"},
       Phase::reading,
       Outcome::incomplete},
      {"a bad head is complete: the gate answers it", {"GET\r\n\r\n"}, Phase::complete, Outcome::bad},
      {"exactly 65536 bytes, whole by its length",
       {"POST /import HTTP/1.1\r\nContent-Length: 65488\r\n\r\n", std::string(65488, 'x')},
       Phase::complete,
       Outcome::complete},
      {"65537 bytes, whole by its length, are too large",
       {"POST /import HTTP/1.1\r\nContent-Length: 65000\r\n\r\n", std::string(65537 - post_head.size(), 'x')},
       Phase::complete,
       Outcome::too_large},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RefusalCounts refusals;
    ConnectionTable table({}, &refusals);
    ASSERT_TRUE(table.add(7, 0));
    std::string all;
    for (const std::string& part : c.arrivals) {
      table.received(7, part, 1);
      all += part;
    }
    EXPECT_EQ(table.phase(7), c.phase);
    const RequestRead* read = table.request(7);
    if (c.phase == Phase::complete) {
      ASSERT_NE(read, nullptr);
      EXPECT_EQ(read->outcome, c.outcome);
      // The request as the reader finds it in every byte received: the gate reads nothing again.
      const RequestRead whole = read_request(all);
      if (c.outcome == Outcome::complete) {
        EXPECT_EQ(read->request.method, whole.request.method);
        EXPECT_EQ(read->request.path, whole.request.path);
        EXPECT_EQ(read->request.body, whole.request.body);
      }
    } else {
      EXPECT_EQ(read, nullptr);
    }
    EXPECT_EQ(refusals.too_large.load(), c.outcome == Outcome::too_large ? 1u : 0u);
    EXPECT_TRUE(table.take_orders().empty());
  }
}

// An answer is written in parts, then closed: at once when the peer had ended its side; lingering
// (our side shut, what still comes dropped) when the client may still be sending; otherwise after
// the worker's one look finds nothing unread.
TEST(ConnectionTable, AnAnswerIsWrittenInPartsThenClosed) {
  enum class Then {
    peer_ended_first,
    nothing_unread,
    bytes_unread,
    bytes_seen_while_writing,
    read_to_its_end_in_this_pass,
    read_to_its_end_in_an_earlier_pass,
  };
  struct Case {
    const char* name;
    Then then;
    std::vector<Order> at_the_end;  // once the last byte is sent
  };
  const Case cases[] = {
      {"peer ended first", Then::peer_ended_first, closes(3)},
      {"nothing more, nothing unread", Then::nothing_unread, {Order{Order::close_if_quiet, 3}}},
      {"nothing more seen, but bytes unread", Then::bytes_unread, {Order{Order::close_if_quiet, 3}}},
      {"bytes after the request, read while writing", Then::bytes_seen_while_writing, shuts(3)},
      // The read that completed the request took everything, in this pass: no look is needed.
      {"request read to its end in this pass", Then::read_to_its_end_in_this_pass, closes(3)},
      {"request read to its end in an earlier pass",
       Then::read_to_its_end_in_an_earlier_pass,
       {Order{Order::close_if_quiet, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConnectionTable table;
    table.add(3, 0);
    const bool read_to_its_end =
        c.then == Then::read_to_its_end_in_this_pass || c.then == Then::read_to_its_end_in_an_earlier_pass;
    table.received(3, kGet, 10, read_to_its_end);
    if (c.then == Then::read_to_its_end_in_an_earlier_pass) table.begin_pass();
    if (c.then == Then::peer_ended_first) table.ended(3);
    EXPECT_EQ(table.next_complete(), ConnectionId{3});
    table.answer(3, "HTTP/1.1 200 OK\r\n\r\n", std::make_shared<const std::string>("body"), 20);
    EXPECT_EQ(table.next_complete(), std::nullopt);  // answered once only
    table.sent(3, 4, 30);
    EXPECT_EQ(table.unsent(3), "/1.1 200 OK\r\n\r\n");
    if (c.then == Then::bytes_seen_while_writing) table.received(3, "xx", 30);
    table.sent(3, 15, 30);
    EXPECT_EQ(table.unsent(3), "body");  // the shared body follows the head
    EXPECT_TRUE(table.take_orders().empty());
    table.sent(3, 100, 40);  // more than is left counts as the rest
    EXPECT_EQ(table.take_orders(), c.at_the_end);
    if (c.then == Then::peer_ended_first || c.then == Then::read_to_its_end_in_this_pass) continue;
    EXPECT_EQ(table.phase(3), Phase::discarding);
    if (c.then == Then::nothing_unread || c.then == Then::read_to_its_end_in_an_earlier_pass) {
      table.checked_input(3, true);
      EXPECT_EQ(table.take_orders(), closes(3));
      continue;
    }
    if (c.then == Then::bytes_unread) {
      table.received(3, "xx", 40);
      table.checked_input(3, false);
      EXPECT_EQ(table.take_orders(), shuts(3)) << "it lingers after all";
    }
    table.checked_input(3, true);
    EXPECT_TRUE(table.take_orders().empty()) << "no look is outstanding";
    table.ended(3);
    EXPECT_EQ(table.take_orders(), closes(3));
    EXPECT_EQ(table.open_count(), 0u);
  }
}

// Work the table holds for a parked connection; the table never calls it.
struct HeldJob : Pending {
  std::int64_t time_limit_ms() const override { return 5000; }
  void notify_when_done(std::function<void()>) override {}
  std::optional<SharedResponse> result() override { return std::nullopt; }
  std::optional<SharedResponse> give_up() override { return std::nullopt; }
  void abandon() override {}
  std::uint64_t document() const override { return 0; }  // the table is told the document at park
  void begin() override {}
};

// A parked request: it holds its job and origin until answered, its limit is the caller's to act on,
// bytes that still arrive are dropped, an end of the peer's side is no failure, and an answer after
// the close changes nothing.
TEST(ConnectionTable, AwaitingTheGame) {
  ConnectionTable table;
  const auto job = std::make_shared<HeldJob>();
  table.add(6, 0);
  table.received(6, kGet, 10);
  table.park(6, job, "https://site.test", 5010);
  EXPECT_EQ(table.phase(6), Phase::awaiting_game);
  EXPECT_EQ(table.next_deadline(), 5010);
  table.received(6, "extra", 20);
  table.ended(6);
  EXPECT_TRUE(table.interests().empty()) << "nothing more to read once the peer ended";
  table.expire(100000);
  EXPECT_TRUE(table.take_orders().empty()) << "the game's limit is not the table's to act on";
  EXPECT_TRUE(table.due_for_game(5009).empty());
  {
    const std::vector<ParkedRequest> due = table.due_for_game(5010);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].id, ConnectionId{6});
    EXPECT_EQ(due[0].job, job);
    EXPECT_EQ(due[0].origin, "https://site.test");
  }
  table.wait_without_limit(6);  // its job started: waited for
  EXPECT_EQ(table.next_deadline(), std::nullopt);
  EXPECT_TRUE(table.due_for_game(100000).empty());
  EXPECT_EQ(table.parked().size(), 1u);
  answer(table, 6, "HTTP/1.1 200 OK\r\n\r\n", 6000);
  EXPECT_TRUE(table.parked().empty());
  table.sent(6, 19, 6000);
  const std::vector<Order> orders = table.take_orders();
  EXPECT_EQ(orders, closes(6));
  EXPECT_EQ(job.use_count(), 1) << "an answered request lets its job go, and abandons nothing";
  EXPECT_EQ(orders[0].abandoned, nullptr);
}

// A parked connection that closes before its answer hands its job over to be abandoned, however it
// closes; one that was answered, even with nothing, abandons nothing.
TEST(ConnectionTable, AParkedConnectionClosedUnansweredAbandonsItsJob) {
  struct Case {
    const char* name;
    void (*close)(ConnectionTable&, ConnectionId);
    bool abandons;
  };
  const Case cases[] = {
      {"the peer resets", [](ConnectionTable& t, ConnectionId id) { t.failed(id); }, true},
      {"past 1 MiB dropped",
       [](ConnectionTable& t, ConnectionId id) { t.received(id, std::string((1 << 20) + 1, 'x'), 1); }, true},
      {"the server stops", [](ConnectionTable& t, ConnectionId) { t.close_all(); }, true},
      {"an empty answer", [](ConnectionTable& t, ConnectionId id) { t.answer(id, "", nullptr, 1); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConnectionTable table;
    const auto job = std::make_shared<HeldJob>();
    table.add(7, 0);
    table.received(7, kGet, 0);
    table.park(7, job, "", 5000);
    c.close(table, 7);
    const std::vector<Order> orders = table.take_orders();
    ASSERT_EQ(orders, closes(7));
    EXPECT_EQ(orders[0].abandoned, c.abandons ? job : nullptr);
    answer(table, 7, "late", 2);
    EXPECT_TRUE(table.take_orders().empty()) << "an answer after the close is ignored";
    EXPECT_EQ(table.phase(7), std::nullopt);
  }
}

std::vector<ConnectionId> begun(const std::vector<Order>& orders) {
  std::vector<ConnectionId> ids;
  for (const Order& order : orders) {
    if (order.kind == Order::begin) ids.push_back(order.id);
  }
  return ids;
}

std::vector<ConnectionId> closed(const std::vector<Order>& orders) {
  std::vector<ConnectionId> ids;
  for (const Order& order : orders) {
    if (order.kind == Order::close) ids.push_back(order.id);
  }
  return ids;
}

// A table allowing one document in flight: requests of that document join it; a request for another
// waits, its job not begun, until the document's last answer is sent, or, once every answer of it
// has had its fair chance, is let go. A document held by many answers counts once, and a request of
// a document still awaits the game is never let go.
TEST(ConnectionTable, DocumentsInFlightAreBounded) {
  ConnectionLimits limits;
  limits.documents = 1;
  limits.document_fair_chance = 200;
  RefusalCounts refusals;
  ConnectionTable table(limits, &refusals);
  const auto park = [&](ConnectionId id, std::uint64_t document, const std::shared_ptr<Pending>& job) {
    ASSERT_TRUE(table.add(id, 0));
    table.received(id, kGet, 0);
    table.park(id, job, "", 5000, document);
  };
  const auto first_job = std::make_shared<HeldJob>();
  const auto other_job = std::make_shared<HeldJob>();
  park(1, 10, first_job);
  park(2, 10, first_job);
  park(3, 11, other_job);
  {
    const std::vector<Order> orders = table.take_orders();
    EXPECT_EQ(begun(orders), std::vector<ConnectionId>{1}) << "one begin for a document its requests share";
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].begun, first_job);
  }
  EXPECT_EQ(table.documents_in_flight(), 1u);
  {
    const std::vector<ParkedRequest> parked = table.parked();
    ASSERT_EQ(parked.size(), 3u);
    EXPECT_TRUE(parked[0].begun && parked[1].begun);
    EXPECT_FALSE(parked[2].begun) << "the other document waits";
  }

  const auto body = std::make_shared<const std::string>(1000, 'd');
  const std::string head = "HTTP/1.1 200 OK\r\n\r\n";
  table.answer(1, head, body, 100);
  table.answer(2, head, body, 100);
  EXPECT_EQ(table.held_bytes(), 1000u) << "a body shared by two answers counts once";
  table.sent(2, head.size(), 110);  // an honest reader takes it all
  table.sent(2, body->size(), 110);
  table.checked_input(2, true);
  table.sent(1, 10, 150);  // a slow one keeps the document
  EXPECT_EQ(closed(table.take_orders()), std::vector<ConnectionId>{2});
  EXPECT_EQ(table.documents_in_flight(), 1u);
  EXPECT_EQ(table.next_deadline(), 300) << "the worker wakes when the slow answer's fair chance is over";

  table.expire(299);
  EXPECT_TRUE(table.take_orders().empty()) << "an answer is let go only past its fair chance";
  table.expire(300);
  {
    const std::vector<Order> orders = table.take_orders();
    EXPECT_EQ(closed(orders), std::vector<ConnectionId>{1});
    EXPECT_EQ(begun(orders), std::vector<ConnectionId>{3});
  }
  EXPECT_EQ(table.held_bytes(), 0u);
  EXPECT_EQ(refusals.let_go.load(), 1u) << "the one answer let go, and the honest one not";
  EXPECT_EQ(refusals.timed_out.load(), 0u) << "a let-go is no time-out";

  // Document 11 is begun and awaits the game: a request for a third one waits however long, and
  // nothing of 11 is let go; a 503 without a body releases 11 and begins the next.
  park(4, 12, std::make_shared<HeldJob>());
  table.expire(4000);
  EXPECT_TRUE(table.take_orders().empty());
  table.answer(3, "HTTP/1.1 503 Service Unavailable\r\n\r\n", nullptr, 4000);
  EXPECT_EQ(begun(table.take_orders()), std::vector<ConnectionId>{4});
  EXPECT_EQ(table.documents_in_flight(), 1u);
}

// With two documents in flight and a request waiting, the document whose answers were handed over
// first goes first; nobody waiting, slow answers keep theirs.
TEST(ConnectionTable, TheOldestDocumentIsLetGoFirst) {
  ConnectionLimits limits;
  limits.documents = 2;
  limits.document_fair_chance = 200;
  ConnectionTable table(limits);
  const std::string head = "HTTP/1.1 200 OK\r\n\r\n";
  const auto answer_document = [&](ConnectionId id, std::uint64_t document, Millis at) {
    ASSERT_TRUE(table.add(id, 0));
    table.received(id, kGet, 0);
    table.park(id, std::make_shared<HeldJob>(), "", 5000, document);
    table.answer(id, head, std::make_shared<const std::string>(100, 'd'), at);
  };
  answer_document(1, 20, 100);
  answer_document(2, 21, 50);
  EXPECT_EQ(begun(table.take_orders()), (std::vector<ConnectionId>{1, 2}));
  EXPECT_EQ(table.held_bytes(), 200u);
  table.expire(1000);
  EXPECT_TRUE(table.take_orders().empty()) << "nobody waits: nothing is let go";

  ASSERT_TRUE(table.add(3, 1000));
  table.received(3, kGet, 1000);
  table.park(3, std::make_shared<HeldJob>(), "", 6000, 22);
  EXPECT_TRUE(table.take_orders().empty());
  table.expire(1000);
  const std::vector<Order> orders = table.take_orders();
  EXPECT_EQ(closed(orders), std::vector<ConnectionId>{2});
  EXPECT_EQ(begun(orders), std::vector<ConnectionId>{3});
  EXPECT_EQ(table.phase(1), Phase::writing);
}

// After a 413 the sending side is shut and what still comes is dropped, up to 1 MiB or 1 s.
TEST(ConnectionTable, A413IsFollowedByABoundedDiscard) {
  struct Case {
    const char* name;
    std::size_t discarded;
    Millis at;
    bool closed;
  };
  const Case cases[] = {
      {"within both bounds", 1 << 20, 1999, false},
      {"past 1 MiB", (1 << 20) + 1, 1100, true},
      {"past 1 s", 10, 2000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RefusalCounts refusals;
    ConnectionTable table({}, &refusals);
    table.add(5, 0);
    table.received(5, std::string(65537, 'x'), 500);
    answer(table, 5, kTooLarge, 500);
    table.sent(5, kTooLarge.size(), 1000);
    EXPECT_EQ(table.take_orders(), shuts(5));
    EXPECT_EQ(table.phase(5), Phase::discarding);
    table.received(5, std::string(c.discarded, 'y'), c.at);
    table.expire(c.at);
    EXPECT_EQ(table.take_orders(), c.closed ? closes(5) : std::vector<Order>{});
    // One refusal, however the discard ends: the end of discarding is no time-out.
    EXPECT_EQ(refusals.too_large.load(), 1u);
    EXPECT_EQ(refusals.timed_out.load(), 0u);
  }
}

TEST(ConnectionTable, DeadlinesCloseWithoutAnAnswer) {
  struct Case {
    const char* name;
    std::vector<Millis> byte_times;  // one byte of an unfinished head at each
    bool answered_and_stuck;         // the request is complete and its answer never sent
    Millis open_at, closed_at;       // still open at the first, closed at the second
    std::uint64_t counted;           // as timed out: a silent connection (a browser's spare) is not
  };
  const Case cases[] = {
      {"silent", {}, false, 2999, 3000, 0},
      {"stops mid-head", {1000}, false, 3999, 4000, 1},
      {"a byte every 2 s lasts until the overall limit", {2000, 4000, 6000, 8000}, false, 9999, 10000, 1},
      {"an answer that makes no progress", {}, true, 2999, 3000, 1},
      {"a writer that progresses has no fixed total", {}, true, 14999, 15000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RefusalCounts refusals;
    ConnectionTable table({}, &refusals);
    table.add(9, 0);
    for (Millis t : c.byte_times) table.received(9, "G", t);
    if (c.answered_and_stuck) {
      table.received(9, kGet, 0);
      answer(table, 9, "HTTP/1.1 200 OK\r\n\r\n", 0);
      // One byte sent every 2 s keeps it open past the 10 s that bound a request's reading.
      for (Millis t = 2000; t < c.open_at - 1000; t += 2000) table.sent(9, 1, t);
    }
    table.expire(c.open_at);
    EXPECT_TRUE(table.take_orders().empty());
    EXPECT_EQ(table.next_deadline(), c.closed_at);
    EXPECT_EQ(refusals.timed_out.load(), 0u);
    table.expire(c.closed_at);
    EXPECT_EQ(table.take_orders(), closes(9));
    EXPECT_EQ(refusals.timed_out.load(), c.counted);
    EXPECT_EQ(refusals.too_large.load(), 0u);
  }
}

TEST(ConnectionTable, AFullTableEvictsTheLongestWaitingIncompleteConnection) {
  ConnectionTable table;
  // 0 and 1 are being answered, 2 has a complete request, 3 was never read; 4..63 are reading and
  // had their fair chance, 4 the oldest of them.
  for (ConnectionId id = 0; id < 64; ++id) {
    ASSERT_TRUE(table.add(id, static_cast<Millis>(id)));
    if (id != 3) table.read_tried(id, 1100);
  }
  answer(table, 0, "x", 0);  // wrong phase: ignored
  table.received(0, kGet, 100);
  answer(table, 0, "HTTP/1.1 200 OK\r\n\r\n", 100);
  table.received(1, std::string(65537, 'x'), 100);
  answer(table, 1, kTooLarge, 100);
  table.received(2, kGet, 100);
  EXPECT_TRUE(table.add(64, 1200));
  EXPECT_EQ(table.take_orders(), closes(4));
  EXPECT_EQ(table.open_count(), 64u);
  EXPECT_FALSE(table.add(64, 1200)) << "an id that is open is not taken twice";
}

// Eviction takes what costs least first: a reader that had its fair chance, then the writer that has
// sent least, then an answer already out, and only last a reader that may still be on its way.
TEST(ConnectionTable, EvictionTakesWhatCostsLeastFirst) {
  const std::string head = "HTTP/1.1 200 OK\r\n\r\n";
  ConnectionTable table(ConnectionLimits{9});
  // 1, 2: read at 999 and 1000 ms after their accept; 3, 4: writers that sent 9 and 2 bytes; 5:
  // discarding; 6: never read; 7: complete; 8: parked; 9: reading and read once, but only just
  // now, 1 ms after its accept.
  for (ConnectionId id = 1; id <= 9; ++id) table.add(id, 0);
  table.read_tried(1, 999);
  table.read_tried(2, 1000);
  for (ConnectionId id = 3; id <= 5; ++id) {
    table.received(id, kGet, 0);
    answer(table, id, head, 0);
  }
  table.sent(3, 9, 1);
  table.sent(4, 2, 1);
  table.sent(5, head.size(), 1);
  table.received(5, "more", 1);  // found by the look after the answer: it lingers
  table.checked_input(5, false);
  EXPECT_EQ(table.take_orders(), (std::vector<Order>{{Order::close_if_quiet, 5}, {Order::shut_send, 5}}));
  table.received(7, kGet, 0);
  table.received(8, kGet, 0);
  table.park(8, std::make_shared<HeldJob>(), "", 5000);
  table.read_tried(9, 1);

  std::vector<ConnectionId> evicted;
  while (table.evict_one(2)) {
    for (const Order& order : table.take_orders()) evicted.push_back(order.id);
  }
  EXPECT_EQ(evicted, (std::vector<ConnectionId>{2, 4, 3, 5, 1, 9}));
  EXPECT_EQ(table.open_count(), 3u) << "never read, complete and parked are kept";
  table.read_tried(6, 1);
  EXPECT_TRUE(table.evict_one(2)) << "once read, it may go";
  EXPECT_EQ(table.take_orders(), closes(6));
  // A burst of new connections cannot evict one another before any of them is read: the table stops
  // taking.
  for (ConnectionId id = 10; id < 17; ++id) ASSERT_TRUE(table.add(id, 2));
  EXPECT_FALSE(table.can_add());
  EXPECT_FALSE(table.add(17, 2));
  EXPECT_TRUE(table.take_orders().empty());
}

// Once, with 64 slow readers of a large answer in the table, 10 clients that connected at once got
// 7 answers: a client that had not yet sent its request was evictable after one wait of the worker,
// which returned at once, and the evicted readers took its place when they reconnected.
TEST(ConnectionTable, HonestClientsAreAnsweredBesideSlowReaders) {
  const std::string head = "HTTP/1.1 200 OK\r\n\r\n";
  const auto document = std::make_shared<const std::string>(1 << 20, 'd');
  ConnectionTable table;
  Millis now = 0;
  ConnectionId next_reader = 100;
  const auto add_reader = [&] {
    const ConnectionId id = next_reader++;
    ASSERT_TRUE(table.add(id, now));
    table.received(id, kGet, now);
    table.answer(id, head, document, now);
    table.sent(id, 100000 + id, now);  // each has read a little, none the same
  };
  for (int i = 0; i < 64; ++i) add_reader();
  std::vector<ConnectionId> evicted;
  const auto collect = [&] {
    for (const Order& order : table.take_orders()) {
      if (order.kind == Order::close) evicted.push_back(order.id);
    }
  };

  now = 3000;
  for (ConnectionId honest = 1; honest <= 10; ++honest) ASSERT_TRUE(table.add(honest, now));
  collect();
  ASSERT_EQ(evicted.size(), 10u);
  // The worker waits (it returns at once: the writers are ready) before any request is in; then every
  // reader it evicted reconnects, and their requests go to the game.
  for (ConnectionId honest = 1; honest <= 10; ++honest) table.read_tried(honest, now + 1);
  now += 2;
  for (int i = 0; i < 10; ++i) add_reader();
  collect();
  // The requests arrive and are answered; each client has sent a little more, so its answer lingers.
  // More readers reconnect meanwhile.
  for (ConnectionId honest = 1; honest <= 10; ++honest) {
    table.received(honest, kGet, now);
    ASSERT_EQ(table.next_complete(), honest);
    answer(table, honest, head, now);
    table.sent(honest, head.size(), now);
    table.received(honest, "\r\n", now);
    table.checked_input(honest, false);
    EXPECT_EQ(table.take_orders(),
              (std::vector<Order>{{Order::close_if_quiet, honest}, {Order::shut_send, honest}}));
    add_reader();
    collect();
  }
  for (ConnectionId honest = 1; honest <= 10; ++honest) {
    EXPECT_EQ(table.phase(honest), Phase::discarding) << honest;
    EXPECT_EQ(std::count(evicted.begin(), evicted.end(), honest), 0) << honest;
  }
  EXPECT_EQ(evicted.size(), 30u) << "every new connection took a reader's place";
}

// An honest reader of a large document, handed its answer only just now, has sent less than slow
// readers that have been writing for seconds: it must not be the writer evicted for a new connection.
TEST(ConnectionTable, AWriterWithinItsFairChanceGoesAfterWritersThatHadIt) {
  const std::string head = "HTTP/1.1 200 OK\r\n\r\n";
  const auto document = std::make_shared<const std::string>(1 << 20, 'd');
  ConnectionTable table(ConnectionLimits{4});
  const auto writer = [&](ConnectionId id, Millis at, std::size_t sent) {
    ASSERT_TRUE(table.add(id, at));
    table.received(id, kGet, at);
    table.answer(id, head, document, at);
    table.sent(id, head.size(), at);  // the head, then part of the body
    table.sent(id, sent, at);
  };
  writer(1, 0, 300000);  // slow readers, writing since 0
  writer(2, 0, 200000);
  writer(3, 0, 400000);
  writer(4, 3000, 1000);  // honest, its answer handed over at 3000
  std::vector<ConnectionId> evicted;
  for (const Millis now : {3001, 3002, 3003}) {
    ASSERT_TRUE(table.evict_one(now));
    for (const Order& order : table.take_orders()) evicted.push_back(order.id);
  }
  EXPECT_EQ(evicted, (std::vector<ConnectionId>{2, 1, 3}))
      << "those that had their chance, fewest sent first";
  EXPECT_EQ(table.phase(4), Phase::writing);
  // Past its own fair chance it is a writer like the others.
  writer(5, 3500, 900);
  ASSERT_TRUE(table.evict_one(4000));
  EXPECT_EQ(table.take_orders(), closes(4));
}

// A closed id is forgotten: later events for it change nothing and give no orders, and the same
// number can come back as a new connection (the system reuses socket numbers).
TEST(ConnectionTable, NothingIsTouchedAfterItIsClosed) {
  ConnectionTable table;
  table.add(4, 0);
  table.failed(4);
  EXPECT_EQ(table.take_orders(), closes(4));
  table.received(4, kGet, 1);
  answer(table, 4, "x", 1);
  table.park(4, std::make_shared<HeldJob>(), "", 1);
  table.wait_without_limit(4);
  table.sent(4, 1, 1);
  table.failed(4);
  table.expire(100000);
  EXPECT_TRUE(table.take_orders().empty());
  EXPECT_EQ(table.next_complete(), std::nullopt);
  ASSERT_TRUE(table.add(4, 2));
  EXPECT_EQ(table.phase(4), Phase::reading);
  table.close_all();
  EXPECT_EQ(table.take_orders(), closes(4));
}

}  // namespace
}  // namespace http
