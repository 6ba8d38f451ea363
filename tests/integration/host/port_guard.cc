#include "port_guard.h"

#include <thread>

#include "http/server.h"

bool wait_for_free_port(std::uint16_t port, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    {
      const http::Server probe(port, {}, [](const http::Request&) { return http::Response{}; });
      if (probe.error().empty()) return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}
