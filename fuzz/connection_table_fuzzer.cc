// Fuzzes the server's connection table the way the worker drives it: connections taken, read attempts,
// bytes arriving in any split, peers ending or failing, the gate answering or parking a request with
// its job, game results arriving (also after their connection closed), time limits for the game
// (given up on with an answer, or waited for without limit), sends of any size, the clock jumping,
// deadlines expiring, a stop. A model of each connection beside
// it checks the properties: never more than the limit open; never evicted before a read attempt, nor
// while its request is with the gate or the game, and always the one whose loss costs least (a reader
// past its fair chance, the writer that sent least, an answer already out, a reader still within its
// fair chance, in that order); each complete request handed to the gate once, as the request reader
// finds it in exactly its bytes (too large past 65536 of them); a parked connection answered at most once,
// holding its own job and origin until then and named due exactly when its limit has passed; its job
// abandoned exactly when it closes unanswered; an answer written in full closed at once when the peer had
// ended, lingering when the client may still be sending, else closed at once when the request's last read in
// the same pass took everything, else closed when the worker's look finds nothing unread; every answer
// written once, in order and in full before its lingering close; no order for a closed id. Large documents:
// never more in flight than allowed, nor more bytes held by unfinished answers than that many
// documents (a body shared by many answers counts once); each document begun once, only while there
// is room, and a request never left waiting for one while there is room; an answer let go for a
// waiting request only once it has had its fair chance.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "http/connection_table.h"
#include "http/read_request.h"
#include "http/response.h"

namespace {

using http::ConnectionId;
using http::Order;
using http::Phase;

constexpr ConnectionId kIds = 72;  // more than the table holds, so it fills and evicts
constexpr std::size_t kMaxOpen = 64;

constexpr std::size_t kLargestRequest = http::ConnectionLimits{}.largest_request;

// What the server's request reader finds in these bytes.
http::RequestRead read_as_the_server(std::string_view bytes) {
  return http::read_request(bytes, kLargestRequest);
}

// Whether the gate can answer these bytes: the request reader finds them whole, bad or too large.
bool ready_for_gate(std::string_view bytes) {
  return read_as_the_server(bytes).outcome != http::RequestRead::Outcome::incomplete;
}

struct Model {
  bool open = false;
  Phase phase = Phase::reading;
  std::string delivered;  // the request bytes while reading
  std::string expected;   // the answer once there is one
  std::size_t written = 0;
  std::size_t dropped = 0;
  std::uint64_t order = 0;             // accept order
  std::shared_ptr<http::Pending> job;  // awaiting the game: what it waits for, until when
  std::string origin;
  http::Millis until = http::kNever;
  http::Millis accepted_at = 0;
  http::Millis tried_at = http::kNever;  // the latest read attempt
  bool input_ended = false;
  bool too_large = false;    // past the size limit (answered 413): its request was not read whole
  bool read_to_end = false;  // its latest read, in this pass, took everything
  bool quiet_check = false;  // answered in full, closed if the worker's look finds nothing unread
  int handed_to_gate = 0;
  int answers = 0;
  std::uint64_t document = 0;  // awaiting the game or writing: the large document, if any
  bool begun = false;          // awaiting the game: its document in flight
  http::Millis answered_at = 0;
  http::Millis last_progress = 0;  // writing: the answer, or the latest send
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

// A parked request's job; the table holds it and never calls it.
struct HeldJob : http::Pending {
  std::int64_t time_limit_ms() const override { return 5000; }
  void notify_when_done(std::function<void()>) override {}
  std::optional<http::SharedResponse> result() override { return std::nullopt; }
  std::optional<http::SharedResponse> give_up() override { return std::nullopt; }
  void abandon() override {}
  std::uint64_t document() const override { return 0; }  // the table is told the document at park
  void begin() override {}
};

constexpr http::Millis kFairChance = http::ConnectionLimits{}.fair_chance;
constexpr http::Millis kDocumentFairChance = http::ConnectionLimits{}.document_fair_chance;
constexpr std::size_t kDocuments = http::ConnectionLimits{}.documents;
constexpr std::size_t kLargestDocument = 9000;

// Whether `m` keeps its document in flight.
bool holds(const Model& m) {
  return m.open && m.document != 0 &&
         ((m.phase == Phase::awaiting_game && m.begun) || m.phase == Phase::writing);
}

bool in_flight(const Model* models, std::size_t count, std::uint64_t document) {
  for (std::size_t i = 0; i < count; ++i) {
    if (holds(models[i]) && models[i].document == document) return true;
  }
  return false;
}

std::size_t documents_in_flight(const Model* models, std::size_t count) {
  std::vector<std::uint64_t> seen;
  for (std::size_t i = 0; i < count; ++i) {
    if (holds(models[i]) && std::find(seen.begin(), seen.end(), models[i].document) == seen.end())
      seen.push_back(models[i].document);
  }
  return seen.size();
}

bool waits_for_document(const Model& m) { return m.open && m.phase == Phase::awaiting_game && !m.begun; }

void mark_tried(Model& m, http::Millis at) {
  if (m.tried_at == http::kNever || at > m.tried_at) m.tried_at = at;
}

// The eviction rules, stated apart from the table's code: lower goes first; kKept never goes.
constexpr int kKept = 4;
int eviction_rank(const Model& m) {
  switch (m.phase) {
    case Phase::reading:
      if (m.tried_at == http::kNever) return kKept;
      return m.tried_at - m.accepted_at >= kFairChance ? 0 : 3;
    case Phase::writing:
      return 1;
    case Phase::discarding:
      return 2;
    default:
      return kKept;
  }
}

// Whether `a` goes before `b` (both open, both of the same rank).
bool evicted_before(const Model& a, const Model& b) {
  if (eviction_rank(a) == 1 && a.written != b.written) return a.written < b.written;
  return a.order < b.order;
}

enum class Step { add, receive, fail, gate, send, clock, expire, stop, tried, end, game, due, pass };
constexpr int kSteps = 13;

// Gives `id` its answer: head alone, or head and a shared body.
void give_answer(http::ConnectionTable& table, Model& m, ConnectionId id, std::string head,
                 const std::shared_ptr<const std::string>& body, http::Millis now) {
  m.expected = head + (body ? *body : "");
  m.written = 0;
  m.phase = Phase::writing;
  m.job.reset();
  ++m.answers;
  if (!body || !m.begun) m.document = 0;
  m.begun = false;
  m.answered_at = now;
  m.last_progress = now;
  table.answer(id, std::move(head), body, now);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string too_large = http::format_response(413, "", R"({"error":"too large"})", "");
  static const auto document = std::make_shared<const std::string>(std::string(5000, 'd'));
  Input in(data, size);
  http::ConnectionTable table;
  Model model[kIds];
  http::Millis now = 0;
  std::uint64_t accepted = 0;
  std::uint64_t documents = 0;                                         // the documents named so far
  std::map<std::uint64_t, std::shared_ptr<const std::string>> bodies;  // each document's one body
  std::vector<std::uint64_t> ever_begun;
  // A begin order: for a request whose document waited, never begun before, given only with room.
  const auto take_begin = [&](const Order& order) {
    Model& b = model[order.id];
    FUZZ_CHECK(order.id < kIds && waits_for_document(b) && order.begun == b.job &&
               order.abandoned == nullptr);
    FUZZ_CHECK(!in_flight(model, kIds, b.document));
    FUZZ_CHECK(documents_in_flight(model, kIds) < kDocuments);
    FUZZ_CHECK(std::find(ever_begun.begin(), ever_begun.end(), b.document) == ever_begun.end());
    ever_begun.push_back(b.document);
    // Every request of that document joins it at once.
    for (Model& o : model) {
      if (waits_for_document(o) && o.document == b.document) o.begun = true;
    }
  };

  while (!in.empty()) {
    const Step step = static_cast<Step>(in.byte() % kSteps);
    const ConnectionId id = in.byte() % kIds;
    Model& m = model[id];
    bool someone_waited = false;
    for (const Model& o : model) someone_waited = someone_waited || waits_for_document(o);
    switch (step) {
      case Step::add: {
        const bool could = !m.open && table.can_add();
        // The one the rules pick, should the table be full.
        const Model* pick = nullptr;
        for (const Model& o : model) {
          if (!o.open || eviction_rank(o) == kKept) continue;
          if (pick == nullptr || eviction_rank(o) < eviction_rank(*pick) ||
              (eviction_rank(o) == eviction_rank(*pick) && evicted_before(o, *pick)))
            pick = &o;
        }
        FUZZ_CHECK(could == (!m.open && (table.open_count() < kMaxOpen || pick != nullptr)));
        FUZZ_CHECK(table.add(id, now) == could);
        if (could) {
          for (const Order& order : table.take_orders()) {  // the eviction, if any
            if (order.kind == Order::begin) {               // the evicted answer released its document
              take_begin(order);
              continue;
            }
            FUZZ_CHECK(order.kind == Order::close && pick != nullptr && &model[order.id] == pick);
            FUZZ_CHECK(order.abandoned == nullptr);
            model[order.id].open = false;
          }
          m = Model{};
          m.open = true;
          m.order = accepted++;
          m.accepted_at = now;
        }
        break;
      }
      case Step::pass:  // the worker's wait returned: no earlier read is known to have taken everything
        table.begin_pass();
        for (Model& o : model) o.read_to_end = false;
        break;
      case Step::tried:  // a read attempt that finds nothing, as the worker's look after an answer can
        table.read_tried(id, now);
        table.checked_input(id, true);
        if (m.open) mark_tried(m, now);
        break;
      case Step::receive: {
        const bool took_everything = in.byte() % 2 == 0;
        const std::string_view bytes = fragment(in);
        table.received(id, bytes, now, took_everything);
        if (!m.open || bytes.empty()) break;
        mark_tried(m, now);
        m.read_to_end = took_everything;
        if (m.phase == Phase::reading) {
          m.delivered += bytes;
          if (ready_for_gate(m.delivered)) {
            m.phase = Phase::complete;
            m.too_large = m.delivered.size() > kLargestRequest;
          }
        } else if (m.phase != Phase::complete) {
          m.dropped += bytes.size();
        }
        // Bytes found by the worker's look after an answer: it lingers after all.
        if (m.quiet_check) table.checked_input(id, false);
        break;
      }
      case Step::end:
        table.ended(id);
        if (m.open && m.phase != Phase::reading && m.phase != Phase::discarding) m.input_ended = true;
        break;
      case Step::fail:
        table.failed(id);
        break;
      case Step::gate:
        while (const auto next = table.next_complete()) {
          Model& c = model[*next];
          FUZZ_CHECK(c.open && c.phase == Phase::complete && c.handed_to_gate == 0);
          const http::RequestRead* read = table.request(*next);
          const http::RequestRead expected = read_as_the_server(c.delivered);
          FUZZ_CHECK(read != nullptr && read->outcome == expected.outcome);
          FUZZ_CHECK(read->request.method == expected.request.method &&
                     read->request.path == expected.request.path &&
                     read->request.body == expected.request.body &&
                     read->request.headers == expected.request.headers);
          FUZZ_CHECK(ready_for_gate(c.delivered));
          FUZZ_CHECK(c.too_large == (expected.outcome == http::RequestRead::Outcome::too_large));
          ++c.handed_to_gate;
          const std::uint8_t how = in.byte() % 4;
          if (c.too_large) {
            give_answer(table, c, *next, too_large, nullptr, now);  // the gate's 413
          } else if (how == 0) {
            c.phase = Phase::awaiting_game;
            c.job = std::make_shared<HeldJob>();
            c.origin = "origin " + std::to_string(*next);
            c.until = now + 5000;
            // No document, a new one, or the latest one while a request for it still awaits the
            // game (a job is joined only while it waits).
            const std::uint8_t which = in.byte() % 3;
            bool latest_waits = false;
            for (const Model& o : model) {
              latest_waits = latest_waits || (o.open && o.phase == Phase::awaiting_game && documents != 0 &&
                                              o.document == documents);
            }
            c.document = which == 0 ? 0 : which == 1 && latest_waits ? documents : ++documents;
            c.begun = c.document == 0;
            table.park(*next, c.job, c.origin, c.until, c.document);
          } else if (how == 1 && in.byte() % 4 == 0) {
            // An empty answer from the gate: the connection is simply closed.
            c.expected.clear();
            c.job.reset();
            c.phase = Phase::writing;
            ++c.answers;
            table.answer(*next, "", nullptr, now);
          } else {
            give_answer(table, c, *next, "answer " + std::to_string(c.delivered.size()),
                        how == 2 ? document : nullptr, now);
          }
        }
        break;
      case Step::game:
        // The game's result for `id`: answered if it is parked; a result for a connection that has
        // closed (and was not reopened) changes nothing.
        if (m.open && m.phase == Phase::awaiting_game) {
          // The body of its own document, made only once the document was begun.
          std::shared_ptr<const std::string> body;
          if (m.document == 0) {
            body = document;
          } else if (m.begun) {
            std::shared_ptr<const std::string>& made = bodies[m.document];
            if (!made) made = std::make_shared<const std::string>(1000 + m.document % 9 * 1000, 'p');
            body = made;
          }
          give_answer(table, m, id, "game answer", in.byte() % 2 ? body : nullptr, now);
        } else if (!m.open) {
          table.answer(id, "late game answer", document, now);
        }
        break;
      case Step::due: {
        // Exactly the parked connections past their limit, each with its own job and origin; each is
        // given up on: answered (its job withdrawn), or waited for without limit (its job started).
        const std::vector<http::ParkedRequest> due = table.due_for_game(now);
        std::size_t expected_due = 0;
        for (const Model& o : model)
          expected_due += o.open && o.phase == Phase::awaiting_game && o.until <= now;
        FUZZ_CHECK(due.size() == expected_due);
        for (const http::ParkedRequest& parked : due) {
          Model& d = model[parked.id];
          FUZZ_CHECK(d.open && d.phase == Phase::awaiting_game && d.until <= now);
          FUZZ_CHECK(parked.job == d.job && parked.origin == d.origin);
          if (in.byte() % 2) {
            give_answer(table, d, parked.id, "503", nullptr, now);
          } else {
            table.wait_without_limit(parked.id);
            d.until = http::kNever;
          }
          // A 503 releases its document: a request due later in this list may be begun now, before
          // it is given up on in turn (the worker's begin then finds its work withdrawn).
          for (const Order& order : table.take_orders()) {
            FUZZ_CHECK(order.kind == Order::begin);
            take_begin(order);
          }
        }
        break;
      }
      case Step::send: {
        const std::string_view rest = table.unsent(id);
        if (m.open && m.phase == Phase::writing) {
          FUZZ_CHECK(std::string_view(m.expected).substr(m.written, rest.size()) == rest);
          FUZZ_CHECK(!rest.empty() || m.written == m.expected.size());
        } else {
          FUZZ_CHECK(rest.empty());
        }
        const std::size_t count = std::size_t{in.byte()} * 3;
        table.sent(id, count, now);
        if (m.open && m.phase == Phase::writing) {
          m.written += std::min(count, rest.size());
          if (count > 0) m.last_progress = now;
        }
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
      if (order.kind == Order::begin) {
        take_begin(order);
        continue;
      }
      Model& o = model[order.id];
      FUZZ_CHECK(order.id < kIds && o.open);
      // A job goes out with its connection's close, and only when that connection still awaited it.
      FUZZ_CHECK(order.abandoned == (order.kind == Order::close ? o.job : nullptr));
      const bool written_in_full = o.phase == Phase::writing && o.written == o.expected.size();
      const bool may_send = o.too_large || o.dropped > 0;
      if (order.kind == Order::shut_send) {
        // The lingering close, once an answer has been written in full to a peer that may still be
        // sending, or whose bytes the look after the answer found.
        FUZZ_CHECK((step == Step::send && written_in_full && !o.input_ended && may_send) ||
                   (step == Step::receive && o.quiet_check && o.phase == Phase::discarding));
        o.phase = Phase::discarding;
        o.quiet_check = false;
        continue;
      }
      if (order.kind == Order::close_if_quiet) {
        // Written in full, the peer still open, nothing says it is still sending, and no read in this
        // pass took everything.
        FUZZ_CHECK(step == Step::send && written_in_full && !o.input_ended && !may_send && !o.read_to_end);
        o.phase = Phase::discarding;
        o.quiet_check = true;
        continue;
      }
      switch (step) {
        case Step::add:  // evictions are checked, and taken, where the connection is added
          FUZZ_CHECK(false);
          break;
        case Step::receive:
          FUZZ_CHECK(o.phase != Phase::reading && o.phase != Phase::complete && o.dropped > (1u << 20));
          break;
        case Step::end:
          FUZZ_CHECK(o.phase == Phase::reading || o.phase == Phase::discarding);
          break;
        case Step::send:  // an answer is closed only once written in full, to a peer that had ended or
                          // whose request's last read in this pass took everything it had sent
          FUZZ_CHECK(o.phase == Phase::writing && o.written == o.expected.size() &&
                     (o.input_ended || (!may_send && o.read_to_end)));
          break;
        case Step::gate:
          FUZZ_CHECK(o.expected.empty());
          break;
        case Step::expire:
          FUZZ_CHECK(o.phase != Phase::complete && o.phase != Phase::awaiting_game);
          // An answer cut before its no-progress limit was let go for a waiting request, past its
          // fair chance.
          if (o.phase == Phase::writing && o.last_progress + 3000 > now) {
            FUZZ_CHECK(someone_waited && o.document != 0 && o.answered_at + kDocumentFairChance <= now);
          }
          break;
        case Step::fail:
        case Step::stop:
          break;
        case Step::tried:  // the look after an answer found nothing unread
          FUZZ_CHECK(o.quiet_check && o.phase == Phase::discarding);
          break;
        case Step::clock:
        case Step::game:
        case Step::pass:
        case Step::due:
          FUZZ_CHECK(false);  // none of these closes anything
      }
      o.open = false;
    }

    // A request for a document already in flight joins it without an order.
    for (Model& o : model) {
      if (waits_for_document(o) && in_flight(model, kIds, o.document)) o.begun = true;
    }
    const std::size_t in_flight_now = documents_in_flight(model, kIds);
    FUZZ_CHECK(in_flight_now <= kDocuments && table.documents_in_flight() == in_flight_now);
    FUZZ_CHECK(table.held_bytes() <= kDocuments * kLargestDocument + document->size());
    std::size_t parked = 0;
    for (const http::ParkedRequest& p : table.parked()) {
      FUZZ_CHECK(p.id < kIds && model[p.id].open && model[p.id].phase == Phase::awaiting_game);
      FUZZ_CHECK(p.job == model[p.id].job && p.origin == model[p.id].origin);
      FUZZ_CHECK(p.begun == model[p.id].begun);
      // Nobody waits for a document while there is room for one.
      FUZZ_CHECK(p.begun || in_flight_now == kDocuments);
      ++parked;
    }
    std::size_t open = 0;
    for (ConnectionId i = 0; i < kIds; ++i) {
      FUZZ_CHECK(model[i].answers <= 1);
      if (!model[i].open) {
        FUZZ_CHECK(!table.phase(i).has_value());
        continue;
      }
      ++open;
      parked -= model[i].phase == Phase::awaiting_game;
      FUZZ_CHECK(table.phase(i) == model[i].phase);
    }
    FUZZ_CHECK(open == table.open_count() && open <= kMaxOpen);
    FUZZ_CHECK(parked == 0);
  }
  return 0;
}
