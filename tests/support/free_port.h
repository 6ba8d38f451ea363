// A loopback port for a test server: bound to 127.0.0.1 port 0, read back, released. Another program
// may take it in between, which a test then sees as a failure to listen. Any thread.
#pragma once

#include <cstdint>

namespace test_support {

// The port, or 0 when no socket could be bound.
[[nodiscard]] std::uint16_t free_port();

}  // namespace test_support
