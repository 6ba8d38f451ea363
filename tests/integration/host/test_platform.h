// What the host tests need from the operating system: child processes with piped standard streams,
// one HTTP exchange over a loopback socket, and paths the child understands. One implementation per
// platform: test_platform_posix.cc (posix_spawn, pipes) and test_platform_windows.cc (CreateProcessW,
// pipes, Winsock). Any thread; one process is driven by one thread per stream.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test_platform {

struct Process;
struct ProcessDeleter {
  // Kills the process if it still runs, reaps it and closes the pipes.
  // REQUIRES: no thread is reading from the process any more.
  void operator()(Process* process) const;
};
using ProcessPtr = std::unique_ptr<Process, ProcessDeleter>;

// Starts `program` with `arguments`, its standard input, output and error on pipes. Null on failure.
[[nodiscard]] ProcessPtr start_process(const std::string& program, const std::vector<std::string>& arguments);
// False when the child no longer reads.
bool write_input(Process& process, std::string_view bytes);
void close_input(Process& process);
// Blocks until some bytes of standard output (`error_stream` false) or error arrive; 0 at their end.
[[nodiscard]] std::size_t read_output(Process& process, bool error_stream, char* buffer, std::size_t size);
// Sends SIGTERM; false where the platform has no such signal for a child (Windows).
bool send_stop_signal(Process& process);
// Ends the process at once (its pipes close, so blocked reads return).
void kill_process(Process& process);
// The exit code, once the process has ended within `limit`; nothing while it still runs.
[[nodiscard]] std::optional<int> wait_for_exit(Process& process, std::chrono::milliseconds limit);

// Connects to 127.0.0.1:`port`, sends `request` and returns every byte until the server closes (or a
// 20-second receive limit passes). Nothing when the connection fails.
[[nodiscard]] std::optional<std::string> http_exchange(std::uint16_t port, std::string_view request);

// `path` as the child program spells it (a drive path for a Unix path under Wine; unchanged elsewhere).
[[nodiscard]] std::string native_path(const std::string& path);

}  // namespace test_platform
