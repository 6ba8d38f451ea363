// Windows side of test_platform.h: CreateProcessW with pipes, Winsock. Under Wine the test program
// starts liverydock-host.exe as a Windows process.
#include <windows.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include "test_platform.h"

namespace test_platform {

// Runs a child through CreateProcessW with its three standard streams on pipes, and makes plain
// HTTP exchanges through Winsock. start_process builds the pipes, quotes the command line and
// returns a Process that owns the parent's pipe ends and the process handle; the deleter releases
// them. The exit code is empty only while the child is not yet known to have ended: wait_for_exit
// stores it, after which kill_process and the deleter no longer terminate anything.
struct Process {
  HANDLE process = nullptr;
  HANDLE input = nullptr;
  HANDLE output = nullptr;
  HANDLE error = nullptr;
  std::optional<int> exit_code;
};

namespace {

// Nulling the handle makes a second call harmless, so close_input can run before the deleter
// closes the same field.
void close_handle(HANDLE& handle) {
  if (handle != nullptr) CloseHandle(handle);
  handle = nullptr;
}

// A pipe whose `child_end` (read end when `child_reads`) the child inherits; the other end stays ours.
bool make_pipe(HANDLE& ours, HANDLE& child_end, bool child_reads) {
  // Both ends start out inheritable, and the flag is then cleared on ours. Otherwise the child
  // would hold a copy of the write end of its own input and never see it end after close_input.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return false;
  ours = child_reads ? write_end : read_end;
  child_end = child_reads ? read_end : write_end;
  SetHandleInformation(ours, HANDLE_FLAG_INHERIT, 0);
  return true;
}

// The first conversion call only measures. As the size is passed explicitly, the length counts no
// terminator; the empty string returns early because MultiByteToWideChar rejects a length of zero.
std::wstring widen(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

// Quotes one argument by the rules the C runtime uses to split a command line.
std::wstring quote_argument(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are special only before a quote, so the count is held back until the next
    // character is known. For a\"b, the one backslash becomes 1 * 2 + 1 = 3, and the child reads
    // back one backslash and a literal quote; before any other character the count stays as it is.
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted.push_back(c);
  }
  quoted.append(backslashes * 2, L'\\');
  quoted.push_back(L'"');
  return quoted;
}

}  // namespace

void ProcessDeleter::operator()(Process* process) const {
  if (process->process != nullptr) {
    if (!process->exit_code) {
      TerminateProcess(process->process, 137);
      // TerminateProcess only starts the ending, so this waits for it, for at most 10 seconds.
      WaitForSingleObject(process->process, 10000);
    }
    close_handle(process->process);
  }
  close_handle(process->input);
  close_handle(process->output);
  close_handle(process->error);
  delete process;
}

ProcessPtr start_process(const std::string& program, const std::vector<std::string>& arguments) {
  ProcessPtr process(new Process);
  process->exit_code = 127;  // until the process runs
  HANDLE child_input = nullptr, child_output = nullptr, child_error = nullptr;
  // The pipes are made in order and the first failure stops the rest; handles not yet made are
  // still null, which close_handle skips. Our own ends are closed by the deleter on return.
  if (!make_pipe(process->input, child_input, true) || !make_pipe(process->output, child_output, false) ||
      !make_pipe(process->error, child_error, false)) {
    close_handle(child_input);
    close_handle(child_output);
    close_handle(child_error);
    return nullptr;
  }
  // The program's name comes first, because the child takes the first word of the command line as
  // argv[0].
  std::wstring command_line = quote_argument(widen(program));
  for (const std::string& argument : arguments) command_line += L" " + quote_argument(widen(argument));

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = child_input;
  startup.hStdOutput = child_output;
  startup.hStdError = child_error;
  PROCESS_INFORMATION info{};
  const std::wstring program_wide = widen(program);
  // CreateProcessW may write into the command line, hence the mutable data(). Handle inheritance
  // must be TRUE for the child to receive the pipe ends named in startup.
  const BOOL started = CreateProcessW(program_wide.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0,
                                      nullptr, nullptr, &startup, &info);
  // Closed whether or not the start succeeded: a write end kept here would stop read_output from
  // ever seeing the end of the child's output.
  close_handle(child_input);
  close_handle(child_output);
  close_handle(child_error);
  if (!started) return nullptr;
  CloseHandle(info.hThread);
  process->process = info.hProcess;
  // From here the child counts as running, so the deleter will terminate it unless wait_for_exit
  // has stored a code.
  process->exit_code.reset();
  return process;
}

bool write_input(Process& process, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(process.input, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written == 0) {
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

void close_input(Process& process) { close_handle(process.input); }

std::size_t read_output(Process& process, bool error_stream, char* buffer, std::size_t size) {
  DWORD got = 0;
  // ReadFile fails with a broken pipe once the child's write end is closed and the pipe is
  // drained, which is reported as the end of the stream.
  if (!ReadFile(error_stream ? process.error : process.output, buffer, static_cast<DWORD>(size), &got,
                nullptr)) {
    return 0;
  }
  return got;
}

bool send_stop_signal(Process&) { return false; }

void kill_process(Process& process) {
  // 137 is the code the POSIX side reports for a killed child, 128 + 9, so tests can expect the
  // same value on both platforms.
  if (!process.exit_code && process.process != nullptr) TerminateProcess(process.process, 137);
}

std::optional<int> wait_for_exit(Process& process, std::chrono::milliseconds limit) {
  if (process.exit_code) return process.exit_code;
  // The code is read only after the wait succeeds, since GetExitCodeProcess gives a placeholder
  // for a process that still runs. On a timeout exit_code stays empty and the caller may wait
  // again.
  if (WaitForSingleObject(process.process, static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0) {
    DWORD code = 0;
    GetExitCodeProcess(process.process, &code);
    process.exit_code = static_cast<int>(code);
  }
  return process.exit_code;
}

std::optional<std::string> http_exchange(std::uint16_t port, std::string_view request) {
  WSADATA data;
  // A successful WSAStartup is matched by one WSACleanup, so the paths below fall through to the
  // end instead of returning early.
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return std::nullopt;
  std::optional<std::string> response;
  const SOCKET fd = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (fd != INVALID_SOCKET) {
    const DWORD limit = 20000;
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limit), sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      while (!request.empty()) {
        const int sent = send(fd, request.data(), static_cast<int>(request.size()), 0);
        if (sent <= 0) break;
        request.remove_prefix(static_cast<std::size_t>(sent));
      }
      // Set only once connected: a server that closes without a byte gives an empty string, a
      // failed connection gives nothing.
      response.emplace();
      char buffer[8192];
      for (;;) {
        const int got = recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        response->append(buffer, static_cast<std::size_t>(got));
      }
    }
    closesocket(fd);
  }
  WSACleanup();
  return response;
}

std::string native_path(const std::string& path) {
  // Only absolute Unix paths change: /tmp/a becomes Z:\tmp\a, while a relative path or one that
  // already has a drive is returned as it is.
  if (path.empty() || path[0] != '/') return path;
  std::string drive_path = "Z:" + path;  // Wine maps the Unix root to drive Z:
  for (char& c : drive_path) {
    if (c == '/') c = '\\';
  }
  return drive_path;
}

}  // namespace test_platform
