// The server's connection table on a fake clock: phases as bytes arrive, the answer's path to the
// close, the table limit and its eviction, and every deadline.
#include "http/connection_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "http/response.h"

namespace http {
namespace {

const std::string kGet = "GET /status HTTP/1.1\r\nHost: 127.0.0.1:45163\r\n\r\n";
const std::string kTooLarge = format_response(413, "", R"({"error":"too large"})", "");

std::vector<Order> closes(ConnectionId id) { return {Order{Order::close, id}}; }

TEST(ConnectionTable, BytesMakeARequestCompleteOrTooLarge) {
  const std::string post_head = "POST /import HTTP/1.1\r\nContent-Length: 65000\r\n\r\n";
  struct Case {
    const char* name;
    std::vector<std::string> arrivals;
    Phase phase;
  };
  const Case cases[] = {
      {"head without a length", {kGet}, Phase::complete},
      {"head cut before its blank line", {kGet.substr(0, kGet.size() - 1)}, Phase::reading},
      {"head, then the body in two parts",
       {"POST /import HTTP/1.1\r\nContent-Length: 6\r\n\r\n", "abc", "def"},
       Phase::complete},
      {"body still short", {"POST /import HTTP/1.1\r\nContent-Length: 6\r\n\r\n", "abc"}, Phase::reading},
      {"exactly 65536 bytes", {post_head, std::string(65536 - post_head.size(), 'x')}, Phase::complete},
      {"65537 bytes, whole by its length, are too large",
       {"POST /import HTTP/1.1\r\nContent-Length: 65000\r\n\r\n", std::string(65537 - post_head.size(), 'x')},
       Phase::writing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConnectionTable table;
    ASSERT_TRUE(table.add(7, 0));
    std::string all;
    for (const std::string& part : c.arrivals) {
      table.received(7, part, 1);
      all += part;
    }
    EXPECT_EQ(table.phase(7), c.phase);
    if (c.phase == Phase::complete) {
      EXPECT_EQ(table.request(7), all);
    }
    if (c.phase == Phase::writing) {
      EXPECT_EQ(table.unsent(7), kTooLarge);
    }
    EXPECT_TRUE(table.take_orders().empty());
  }
}

TEST(ConnectionTable, AnAnswerIsWrittenInPartsThenClosed) {
  ConnectionTable table;
  table.add(3, 0);
  table.received(3, kGet, 10);
  EXPECT_EQ(table.next_complete(), ConnectionId{3});
  table.answer(3, "HTTP/1.1 200 OK\r\n\r\nbody", 20);
  EXPECT_EQ(table.next_complete(), std::nullopt);  // answered once only
  table.sent(3, 4, 30);
  EXPECT_EQ(table.unsent(3), "/1.1 200 OK\r\n\r\nbody");
  EXPECT_TRUE(table.take_orders().empty());
  table.sent(3, 100, 40);  // more than is left counts as the rest
  EXPECT_EQ(table.take_orders(), closes(3));
  EXPECT_EQ(table.open_count(), 0u);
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
    table.sent(5, kTooLarge.size(), 1000);
    EXPECT_EQ(table.take_orders(), (std::vector<Order>{{Order::shut_send, 5}}));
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RefusalCounts refusals;
    ConnectionTable table({}, &refusals);
    table.add(9, 0);
    for (Millis t : c.byte_times) table.received(9, "G", t);
    if (c.answered_and_stuck) {
      table.received(9, kGet, 0);
      table.answer(9, "HTTP/1.1 200 OK\r\n\r\n", 0);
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
  // 0 and 1 are being answered, 2 has a complete request; 3..63 are reading, 3 the oldest of them.
  for (ConnectionId id = 0; id < 64; ++id) ASSERT_TRUE(table.add(id, static_cast<Millis>(id)));
  table.received(0, kGet, 100);
  table.answer(0, "HTTP/1.1 200 OK\r\n\r\n", 100);
  table.received(1, std::string(65537, 'x'), 100);
  table.received(2, kGet, 100);
  EXPECT_TRUE(table.add(64, 200));
  EXPECT_EQ(table.take_orders(), closes(3));
  EXPECT_EQ(table.open_count(), 64u);
  EXPECT_FALSE(table.add(64, 200)) << "an id that is open is not taken twice";

  // With nothing left that may be evicted, no room is made.
  ConnectionTable busy(ConnectionLimits{2});
  busy.add(1, 0);
  busy.add(2, 0);
  busy.received(1, kGet, 0);
  busy.received(2, kGet, 0);
  EXPECT_FALSE(busy.can_add());
  EXPECT_FALSE(busy.add(3, 0));
  EXPECT_TRUE(busy.take_orders().empty());
}

// A closed id is forgotten: later events for it change nothing and give no orders, and the same
// number can come back as a new connection (the system reuses socket numbers).
TEST(ConnectionTable, NothingIsTouchedAfterItIsClosed) {
  ConnectionTable table;
  table.add(4, 0);
  table.failed(4);
  EXPECT_EQ(table.take_orders(), closes(4));
  table.received(4, kGet, 1);
  table.answer(4, "x", 1);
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
