// status_server PORT: an http::Server with the plugin's allowed origins whose handler answers
// GET /status with the status document and everything else 404, as the plugin's routes do without a
// game. The loopback comparison (bench/loopback-compare.sh) loads it beside another web server.
// Runs until SIGINT or SIGTERM, or until its standard input ends. POSIX only.
#include <signal.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "http/server.h"
#include "plugin/facts.h"

namespace {

const std::vector<std::string> kAllowedOrigins(facts::allowed_origins.begin(), facts::allowed_origins.end());

http::Response route(const http::Request& request) {
  if (request.method == "GET" && request.path == "/status") {
    return {200, "{\"plugin\":\"liverydock\",\"version\":" LIVERYDOCK_VERSION_TEXT "}"};
  }
  return {404, R"({"error":"not found"})"};
}

bool parse_port(std::string_view text, std::uint16_t& port) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  return error == std::errc() && end == text.data() + text.size() && port != 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint16_t port = 0;
  if (argc != 2 || !parse_port(argv[1], port)) {
    std::fprintf(stderr, "usage: status_server PORT\n");
    return 2;
  }
  // Signals are taken by sigwait below, so they are blocked in every thread, the worker included.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  http::Server server(port, kAllowedOrigins, route);
  if (!server.error().empty()) {
    std::fprintf(stderr, "status_server: %s\n", server.error().c_str());
    return 1;
  }
  std::fprintf(stderr, "status_server: listening on 127.0.0.1:%u (pid %ld)\n", port,
               static_cast<long>(getpid()));

  // The end of standard input stops the server like a signal does.
  std::thread([] {
    char buffer[256];
    while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    kill(getpid(), SIGTERM);
  }).detach();

  int signal_number = 0;
  sigwait(&stop_signals, &signal_number);
  return 0;  // the server stops as it goes out of scope
}
