#include "port_guard.h"

#include "http/server.h"
#include "support/eventually.h"

bool wait_for_free_port(std::uint16_t port, std::chrono::milliseconds limit) {
  const auto binds = [port] {
    const http::Server probe(port, {}, [](const http::Request&) { return http::Response{}; });
    return probe.error().empty();
  };
  // A probe is a whole server (a thread, three sockets): one every 200 ms is enough.
  return test_support::eventually(binds, limit, std::chrono::milliseconds(200));
}
