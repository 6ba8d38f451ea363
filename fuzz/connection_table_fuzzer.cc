// Fuzzes the server's connection table the way the worker drives it: connections taken, bytes
// arriving in any split, peers failing, the gate answering, sends of any size, the clock jumping,
// deadlines expiring, a stop. A model of each connection beside it checks the properties: never more
// than 64 open; each complete request handed to the gate once, with exactly its bytes; nothing handed
// on that was not complete, and a 413 only past 65536 bytes; every answer written once, in order and
// in full before a normal close; nothing evicted that is being answered; no order for a closed id.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "http/connection_table.h"
#include "http/framing.h"
#include "http/response.h"

namespace {

using http::ConnectionId;
using http::Order;
using http::Phase;

constexpr ConnectionId kIds = 72;  // more than the table holds, so it fills and evicts

struct Model {
  bool open = false;
  Phase phase = Phase::reading;
  std::string delivered;  // the request bytes while reading
  std::string expected;   // the answer once there is one
  std::size_t written = 0;
  bool too_large = false;
  std::size_t discarded = 0;
};

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ == size_; }
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::string_view bytes(std::size_t n) {
    n = std::min(n, size_ - at_);
    const std::string_view out(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

std::string_view fragment(Input& in) {
  static const std::string big(30000, 'x');
  static const std::string_view canned[] = {
      "GET /status HTTP/1.1\r\nHost: 127.0.0.1:45163\r\n\r\n",
      "POST /import HTTP/1.1\r\nContent-Length: 10\r\n\r\n",
      "0123456789",
      "\r\n\r\n",
      "Content-Length: 70000\r\n",
      big,
  };
  const std::uint8_t pick = in.byte();
  if (pick < std::size(canned)) return canned[pick];
  return in.bytes(pick % 64);
}

enum class Step { add, receive, fail, gate, send, clock, expire, stop };

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string too_large = http::format_response(413, "", R"({"error":"too large"})", "");
  Input in(data, size);
  http::ConnectionTable table;
  Model model[kIds];
  http::Millis now = 0;

  while (!in.empty()) {
    const Step step = static_cast<Step>(in.byte() % 8);
    const ConnectionId id = in.byte() % kIds;
    Model& m = model[id];
    switch (step) {
      case Step::add: {
        const bool could = !m.open && table.can_add();
        FUZZ_CHECK(table.add(id, now) == could);
        if (could) {
          m = Model{};
          m.open = true;
        }
        break;
      }
      case Step::receive: {
        const std::string_view bytes = fragment(in);
        table.received(id, bytes, now);
        if (!m.open || bytes.empty()) break;
        if (m.phase == Phase::discarding) {
          m.discarded += bytes.size();
        } else if (m.phase == Phase::reading) {
          m.delivered += bytes;
          if (m.delivered.size() > 65536) {
            m.too_large = true;
            m.expected = too_large;
            m.phase = Phase::writing;
          } else if (http::bytes_still_needed(m.delivered) == 0) {
            m.phase = Phase::complete;
          }
        }
        break;
      }
      case Step::fail:
        table.failed(id);
        break;
      case Step::gate:
        while (const auto next = table.next_complete()) {
          Model& c = model[*next];
          FUZZ_CHECK(c.open && c.phase == Phase::complete);
          FUZZ_CHECK(table.request(*next) == c.delivered);
          FUZZ_CHECK(c.delivered.size() <= 65536 && http::bytes_still_needed(c.delivered) == 0);
          // Sometimes the gate's answer is empty: the connection is then simply closed.
          c.expected = in.byte() % 16 == 0 ? "" : "answer " + std::to_string(c.delivered.size());
          c.phase = Phase::writing;
          table.answer(*next, c.expected, now);
        }
        break;
      case Step::send: {
        const std::string_view rest = table.unsent(id);
        if (m.open && m.phase == Phase::writing) {
          FUZZ_CHECK(rest == std::string_view(m.expected).substr(m.written));
        } else {
          FUZZ_CHECK(rest.empty());
        }
        const std::size_t count = std::size_t{in.byte()} * 3;
        table.sent(id, count, now);
        if (m.open && m.phase == Phase::writing) m.written += std::min(count, rest.size());
        break;
      }
      case Step::clock:
        now += std::int64_t{in.byte()} * (in.byte() % 2 ? 1 : 100);
        break;
      case Step::expire:
        table.expire(now);
        break;
      case Step::stop:
        if (in.byte() == 0) table.close_all();
        break;
    }

    for (const Order& order : table.take_orders()) {
      Model& o = model[order.id];
      FUZZ_CHECK(order.id < kIds && o.open);
      if (order.kind == Order::shut_send) {
        // Only once a 413 has been written in full.
        FUZZ_CHECK(step == Step::send && o.too_large && o.phase == Phase::writing);
        FUZZ_CHECK(o.written == o.expected.size());
        o.phase = Phase::discarding;
        continue;
      }
      switch (step) {
        case Step::add:  // eviction: never a request being answered or written
          FUZZ_CHECK(o.phase == Phase::reading || o.phase == Phase::discarding);
          break;
        case Step::receive:
          FUZZ_CHECK(o.phase == Phase::discarding && o.discarded > (1u << 20));
          break;
        case Step::send:  // a normal answer is closed only once written in full
          FUZZ_CHECK(o.phase == Phase::writing && !o.too_large && o.written == o.expected.size());
          break;
        case Step::gate:
          FUZZ_CHECK(o.expected.empty());
          break;
        case Step::expire:
          FUZZ_CHECK(o.phase != Phase::complete);
          break;
        case Step::fail:
        case Step::stop:
          break;
        case Step::clock:
          FUZZ_CHECK(false);  // time alone closes nothing until expire
      }
      o.open = false;
    }

    std::size_t open = 0;
    for (ConnectionId i = 0; i < kIds; ++i) {
      if (!model[i].open) {
        FUZZ_CHECK(!table.phase(i).has_value());
        continue;
      }
      ++open;
      FUZZ_CHECK(table.phase(i) == model[i].phase);
    }
    FUZZ_CHECK(open == table.open_count() && open <= 64);
  }
  return 0;
}
