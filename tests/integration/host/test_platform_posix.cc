// POSIX side of test_platform.h.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "test_platform.h"

// Runs a child through posix_spawn with its three standard streams on pipes, and makes plain HTTP
// exchanges over loopback sockets. start_process hands out a Process that owns the parent's pipe
// ends; the stream functions use those ends until the deleter closes them. The exit code is the
// shared state: wait_for_exit fills it when it reaps the child, and kill_process and the deleter
// then leave the pid alone.
extern char** environ;

namespace test_platform {

// A descriptor of -1 means closed. Once exit_code is set the child has been reaped, so the system
// may give its pid to another process.
struct Process {
  pid_t pid = -1;
  int input = -1;
  int output = -1;
  int error = -1;
  std::optional<int> exit_code;
};

namespace {

void close_fd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

void ProcessDeleter::operator()(Process* process) const {
  // Waiting after SIGKILL reaps the child, so no zombie outlives the handle; EINTR only restarts
  // the wait.
  if (!process->exit_code && process->pid > 0) {
    kill(process->pid, SIGKILL);
    int status = 0;
    while (waitpid(process->pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  close_fd(process->input);
  close_fd(process->output);
  close_fd(process->error);
  delete process;
}

ProcessPtr start_process(const std::string& program, const std::vector<std::string>& arguments) {
  signal(SIGPIPE, SIG_IGN);  // a child that stopped reading must not kill the test program
  int input[2], output[2], error[2];
  // O_CLOEXEC keeps the parent's ends out of the child. If the child inherited the write end of
  // its own input, close_input would never give it end of file.
  if (pipe2(input, O_CLOEXEC) != 0) return nullptr;
  if (pipe2(output, O_CLOEXEC) != 0) return nullptr;
  if (pipe2(error, O_CLOEXEC) != 0) return nullptr;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicates on 0, 1 and 2 don't carry the close-on-exec flag, so these three survive the
  // exec.
  posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  posix_spawn_file_actions_adddup2(&actions, output[1], 1);
  posix_spawn_file_actions_adddup2(&actions, error[1], 2);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  ProcessPtr process(new Process);
  const int spawned = posix_spawn(&process->pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop the child's ends: while it held a write end, read_output would never
  // reach the end of the stream.
  close(input[0]);
  close(output[1]);
  close(error[1]);
  process->input = input[1];
  process->output = output[0];
  process->error = error[0];
  if (spawned != 0) {
    // Marks the process as finished, so the deleter that runs on this return only closes pipes and
    // neither signals nor waits for a pid.
    process->exit_code = 127;
    return nullptr;
  }
  return process;
}

bool write_input(Process& process, std::string_view bytes) {
  while (!bytes.empty()) {
    // A pipe may take only part of the bytes, so the loop goes on with the rest.
    const ssize_t written = write(process.input, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

void close_input(Process& process) { close_fd(process.input); }

std::size_t read_output(Process& process, bool error_stream, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = read(error_stream ? process.error : process.output, buffer, size);
    if (got < 0 && errno == EINTR) continue;
    return got > 0 ? static_cast<std::size_t>(got) : 0;
  }
}

bool send_stop_signal(Process& process) { return kill(process.pid, SIGTERM) == 0; }

void kill_process(Process& process) {
  // Only signals; the child is reaped later by wait_for_exit or the deleter.
  if (!process.exit_code && process.pid > 0) kill(process.pid, SIGKILL);
}

std::optional<int> wait_for_exit(Process& process, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!process.exit_code) {
    int status = 0;
    const pid_t done = waitpid(process.pid, &status, WNOHANG);
    if (done == process.pid) {
      // Death by signal is reported the shell's way: SIGKILL, 9, gives 128 + 9 = 137.
      process.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    // Checked after the poll, so a limit of zero still looks once.
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return process.exit_code;
}

std::optional<std::string> http_exchange(std::uint16_t port, std::string_view request) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (fd < 0) return std::nullopt;
  timeval limit{20, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return std::nullopt;
  }
  while (!request.empty()) {
    const ssize_t sent = send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    // A failed send doesn't end the exchange: the server may have answered before reading the
    // whole request, and that answer is still collected below.
    if (sent <= 0) break;
    request.remove_prefix(static_cast<std::size_t>(sent));
  }
  std::string response;
  char buffer[8192];
  for (;;) {
    const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    response.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  return response;
}

std::string native_path(const std::string& path) { return path; }

}  // namespace test_platform
