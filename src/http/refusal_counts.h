// How many requests the server has refused, by reason, since it was built: a new server (a new load of
// the plugin) starts from zero. The worker thread counts each refusal where it is decided (the gate,
// the connection table); any thread may read the counts at any time. Nothing is logged per request.
#pragma once

#include <atomic>
#include <cstdint>

namespace http {

struct RefusalCounts {
  std::atomic<std::uint64_t> host{0};       // 403 host: the Host header did not name this server
  std::atomic<std::uint64_t> origin{0};     // 403 origin: no Origin header, or one not allowed
  std::atomic<std::uint64_t> too_large{0};  // 413: the request grew past its limit
  // Closed at a deadline with a request begun but not complete, or with its answer not yet taken.
  // A connection that never sent a byte (a browser's speculative connection) is not counted.
  std::atomic<std::uint64_t> timed_out{0};
  // Answers let go unfinished, each once it had its fair chance, so that a request waiting for a
  // large document could have one (the answers' readers were too slow to finish).
  std::atomic<std::uint64_t> let_go{0};
};

// The counts read at one moment, as plain numbers.
struct RefusalTotals {
  std::uint64_t host = 0;
  std::uint64_t origin = 0;
  std::uint64_t too_large = 0;
  std::uint64_t timed_out = 0;
  std::uint64_t let_go = 0;
};

// Adds one to `counter` of `counts`; nothing when `counts` is null (callers that count nothing).
inline void count_refusal(RefusalCounts* counts, std::atomic<std::uint64_t> RefusalCounts::*counter) {
  if (counts != nullptr) (counts->*counter).fetch_add(1, std::memory_order_relaxed);
}

// The counts as they are now. Each is read on its own, so a refusal counted meanwhile may be in one
// total and not yet in another; every total only grows.
inline RefusalTotals read_refusals(const RefusalCounts& counts) {
  return RefusalTotals{
      counts.host.load(std::memory_order_relaxed), counts.origin.load(std::memory_order_relaxed),
      counts.too_large.load(std::memory_order_relaxed), counts.timed_out.load(std::memory_order_relaxed),
      counts.let_go.load(std::memory_order_relaxed)};
}

}  // namespace http
