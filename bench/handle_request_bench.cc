// The request gate on a typical browser request, from bytes in to response bytes out, through a
// handler that answers at once; and the reject path for a page from a disallowed origin.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "http/handle_request.h"

namespace {

std::string chromium_get(const std::string& origin) {
  return "GET /presets HTTP/1.1\r\n"
         "Host: 127.0.0.1:45163\r\n"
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
         "Referer: http://localhost:8080/\r\n"
         "Accept-Encoding: gzip, deflate, br, zstd\r\n"
         "Accept-Language: en-US,en;q=0.9,de;q=0.8\r\n"
         "Sec-Fetch-Storage-Access: none\r\n"
         "Cookie: theme=dark; consent=yes; session=0123456789abcdef\r\n"
         "\r\n";
}

const std::vector<std::string> kOrigins = {"https://localhost:8080", "http://127.0.0.1:8080",
                                           "http://localhost:8080"};

http::Response trivial_handler(const http::Request&) { return http::Response{200, R"({"ok":true})"}; }

void run_gate(benchmark::State& state, const std::string& request) {
  const http::Handler handler = trivial_handler;
  for (auto _ : state) {
    std::string out = http::handle_request(request, 45163, kOrigins, handler);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * request.size()));
  state.counters["request_bytes"] = static_cast<double>(request.size());
}

void BM_handle_request_typical(benchmark::State& state) {
  run_gate(state, chromium_get("http://localhost:8080"));
}
void BM_handle_request_bad_origin(benchmark::State& state) {
  run_gate(state, chromium_get("http://evil.test"));
}

}  // namespace

BENCHMARK(BM_handle_request_typical)->Name("handle_request/typical");
BENCHMARK(BM_handle_request_bad_origin)->Name("handle_request/bad_origin");
