// The request reader on a typical browser request (the connection table's check after a receive), and
// the request gate on it, from bytes in to response bytes out, through a handler that answers at once;
// and the gate's reject path for a page from a disallowed origin.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "http/gate_request.h"
#include "http/read_request.h"
#include "plugin/facts.h"

namespace {

// A page served from a loopback page origin, as a developer's browser sends it.
const std::string kLoopbackPage(facts::allowed_origins[2]);

std::string chromium_get(const std::string& origin) {
  return "GET /presets HTTP/1.1\r\n"
         "Host: 127.0.0.1:" +
         std::to_string(facts::port) +
         "\r\n"
         "Connection: keep-alive\r\n"
         "sec-ch-ua-platform: \"Linux\"\r\n"
         "User-Agent: Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
         "Chrome/156.0.0.0 Safari/537.36\r\n"
         "sec-ch-ua: \"Chromium\";v=\"156\", \"Not)A;Brand\";v=\"24\"\r\n"
         "sec-ch-ua-mobile: ?0\r\n"
         "Accept: */*\r\n"
         "Origin: " +
         origin +
         "\r\n"
         "Sec-Fetch-Site: cross-site\r\n"
         "Sec-Fetch-Mode: cors\r\n"
         "Sec-Fetch-Dest: empty\r\n"
         "Referer: " +
         kLoopbackPage +
         "/\r\n"
         "Accept-Encoding: gzip, deflate, br, zstd\r\n"
         "Accept-Language: en-US,en;q=0.9,de;q=0.8\r\n"
         "Sec-Fetch-Storage-Access: none\r\n"
         "Cookie: theme=dark; consent=yes; session=0123456789abcdef\r\n"
         "\r\n";
}

const std::vector<std::string> kOrigins(facts::allowed_origins.begin(), facts::allowed_origins.end());

http::Response trivial_handler(const http::Request&) { return http::Response{200, R"({"ok":true})"}; }

void run_gate(benchmark::State& state, const std::string& request) {
  const http::Handler handler = trivial_handler;
  for (auto _ : state) {
    http::GateOutcome out = http::gate_request(http::read_request(request), facts::port, kOrigins, handler);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(request.size()));
  state.counters["request_bytes"] = static_cast<double>(request.size());
}

void BM_read_request_typical(benchmark::State& state) {
  const std::string request = chromium_get(kLoopbackPage);
  for (auto _ : state) {
    http::RequestRead read = http::read_request(request);
    benchmark::DoNotOptimize(read);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(request.size()));
}
void BM_gate_request_typical(benchmark::State& state) { run_gate(state, chromium_get(kLoopbackPage)); }
void BM_gate_request_bad_origin(benchmark::State& state) {
  run_gate(state, chromium_get("http://evil.test"));
}

}  // namespace

BENCHMARK(BM_read_request_typical)->Name("read_request/typical");
BENCHMARK(BM_gate_request_typical)->Name("gate_request/typical");
BENCHMARK(BM_gate_request_bad_origin)->Name("gate_request/bad_origin");
