// The plugin's port is fixed and the machine is shared: before a test takes it, wait until no other
// program holds it. Test thread.
#pragma once

#include <chrono>
#include <cstdint>

// Returns true as soon as a listener could bind 127.0.0.1:`port` (it is released again at once),
// false when the port stayed taken for `limit`.
bool wait_for_free_port(std::uint16_t port, std::chrono::milliseconds limit);
