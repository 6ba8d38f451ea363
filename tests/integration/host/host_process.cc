#include "host_process.h"

#include <charconv>

HostProcess::HostProcess(const std::vector<std::string>& arguments)
    : process_(test_platform::start_process(test_platform::native_path(LIVERYDOCK_HOST_PROGRAM), arguments)) {
  if (!process_) return;
  readers_.emplace_back([this] { collect(Stream::output); });
  readers_.emplace_back([this] { collect(Stream::error); });
}

HostProcess::~HostProcess() {
  if (!process_) return;
  if (!test_platform::wait_for_exit(*process_, 0ms)) {
    // With its input closed the host no longer reads quit; it is ended after a short grace.
    if (!input_closed_) send("quit");
    if (!test_platform::wait_for_exit(*process_, input_closed_ ? 1s : 15s))
      test_platform::kill_process(*process_);
  }
  wait_for_end_of_output(15s);
  for (std::thread& reader : readers_) reader.join();
  process_.reset();
}

void HostProcess::wait_for_end_of_output(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait_for(lock, limit, [this] { return output_.ended && error_.ended; });
}

void HostProcess::send(std::string_view command) {
  if (process_) test_platform::write_input(*process_, std::string(command) + "\n");
}

void HostProcess::close_input() {
  if (process_) test_platform::close_input(*process_);
  input_closed_ = true;
}

bool HostProcess::send_stop_signal() { return process_ && test_platform::send_stop_signal(*process_); }

void HostProcess::collect(Stream stream) {
  char buffer[4096];
  for (;;) {
    const std::size_t got =
        test_platform::read_output(*process_, stream == Stream::error, buffer, sizeof buffer);
    const std::lock_guard<std::mutex> lock(mutex_);
    if (got == 0) {
      collected(stream).ended = true;
      changed_.notify_all();
      return;
    }
    collected(stream).bytes.append(buffer, got);
    changed_.notify_all();
  }
}

std::optional<std::string> HostProcess::next_line(Stream stream, std::string_view text,
                                                  std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::unique_lock<std::mutex> lock(mutex_);
  Collected& source = collected(stream);
  for (;;) {
    std::size_t end;
    while ((end = source.bytes.find('\n', source.cursor)) != std::string::npos) {
      std::string line = source.bytes.substr(source.cursor, end - source.cursor);
      source.cursor = end + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.find(text) != std::string::npos) return line;
    }
    if (source.ended) return std::nullopt;
    if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) return std::nullopt;
  }
}

std::string HostProcess::all(Stream stream) {
  const std::lock_guard<std::mutex> lock(mutex_);
  return collected(stream).bytes;
}

std::optional<int> HostProcess::wait_for_exit(std::chrono::milliseconds limit) {
  if (!process_) return std::nullopt;
  return test_platform::wait_for_exit(*process_, limit);
}

HostRun run_host_to_end(const std::vector<std::string>& arguments, std::chrono::milliseconds limit) {
  HostRun run;
  {
    HostProcess host(arguments);
    if (!host.started()) return run;
    host.close_input();
    run.exit_code = host.wait_for_exit(limit);
    host.wait_for_end_of_output(5s);
    run.output = host.all(Stream::output);
    run.error = host.all(Stream::error);
  }
  return run;
}

HttpReply http_call(std::string_view method, std::string_view path, std::string_view body) {
  std::string request = std::string(method) + " " + std::string(path) +
                        " HTTP/1.1\r\nHost: 127.0.0.1:45163\r\nOrigin: http://localhost:8080\r\n";
  if (method == "POST")
    request += "Content-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  request += "\r\n";
  request += body;
  HttpReply reply;
  const std::optional<std::string> response = test_platform::http_exchange(45163, request);
  if (!response) return reply;
  const std::size_t head_end = response->find("\r\n\r\n");
  if (response->rfind("HTTP/1.1 ", 0) != 0 || head_end == std::string::npos) return reply;
  std::from_chars(response->data() + 9, response->data() + 12, reply.status);
  reply.head = response->substr(0, head_end);
  reply.body = response->substr(head_end + 4);
  return reply;
}
