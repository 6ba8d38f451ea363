// A liverydock-host child process driven like a developer drives it: commands on standard input,
// lines read back from standard output (the plugin's console) and standard error (the host's own
// messages). Used by the test thread; two reader threads collect the output.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "test_platform.h"

using namespace std::chrono_literals;

enum class Stream { output, error };

class HostProcess {
 public:
  // Starts the host built beside this test with `arguments` (paths already native).
  explicit HostProcess(const std::vector<std::string>& arguments);
  // Closes standard input, gives the host time to stop by itself, then ends it.
  ~HostProcess();
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;

  [[nodiscard]] bool started() const { return process_ != nullptr; }
  // Writes `command` and a line end to the host's standard input.
  void send(std::string_view command);
  void close_input();
  // SIGTERM; false where the platform cannot send it.
  bool send_stop_signal();

  // Waits up to `limit` for the next line of `stream` that contains `text`, and returns it whole.
  // Lines before it are passed over; each line is found at most once.
  std::optional<std::string> next_line(Stream stream, std::string_view text, std::chrono::milliseconds limit);
  // Everything the stream has carried so far.
  [[nodiscard]] std::string all(Stream stream);

  [[nodiscard]] std::optional<int> wait_for_exit(std::chrono::milliseconds limit);
  // Returns once both streams have ended or `limit` has passed.
  void wait_for_end_of_output(std::chrono::milliseconds limit);

 private:
  struct Collected {
    std::string bytes;
    std::size_t cursor = 0;  // start of the first line not yet found by next_line
    bool ended = false;
  };
  void collect(Stream stream);
  Collected& collected(Stream stream) { return stream == Stream::output ? output_ : error_; }

  test_platform::ProcessPtr process_;
  std::mutex mutex_;
  std::condition_variable changed_;
  Collected output_;
  Collected error_;
  std::vector<std::thread> readers_;
  bool input_closed_ = false;
};

// Why a liverydock-host run ended: its exit code and what it printed.
struct HostRun {
  std::optional<int> exit_code;
  std::string output;
  std::string error;
};

// Runs the host with `arguments` and closed input until it exits (at most `limit`).
HostRun run_host_to_end(const std::vector<std::string>& arguments, std::chrono::milliseconds limit = 30s);

// The status code and body of one raw HTTP response; status 0 when there was no response.
struct HttpReply {
  int status = 0;
  std::string head;
  std::string body;
};
// GET or POST `path` on the plugin's port with the Host and Origin a browser page on
// http://localhost:8080 sends.
HttpReply http_call(std::string_view method, std::string_view path, std::string_view body = "");
