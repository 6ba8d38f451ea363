// Windows side of platform.h: LoadLibraryW, GetModuleFileNameW, console control handler, _putenv_s.
#include <winsock2.h>  // before windows.h, which would bring the older winsock.h

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform.h"

namespace host {

namespace {

std::atomic<bool> stop_flag{false};

// Windows calls this on a thread of its own, hence the atomic flag. For Ctrl-C, TRUE means
// handled, so the default handler does not end the process.
BOOL WINAPI on_console_control(DWORD) {
  stop_flag.store(true);
  return TRUE;
}

std::string system_message(DWORD code) {
  char* text = nullptr;
  // The system allocates the buffer and stores its address in text, hence the cast and the
  // LocalFree below. Inserts such as %1 stay as they are, since no arguments are passed.
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length != 0 && text != nullptr ? std::string(text, length) : std::string();
  if (text != nullptr) LocalFree(text);
  // System messages end in a full stop and a line break: code 5 becomes "Windows error 5: Access
  // is denied", which fits on one line.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ' ||
                              message.back() == '.')) {
    message.pop_back();
  }
  return "Windows error " + std::to_string(code) + (message.empty() ? "" : ": " + message);
}

}  // namespace

LibraryOpen open_library(const std::filesystem::path& file) {
  LibraryOpen result;
  result.handle = reinterpret_cast<void*>(LoadLibraryW(file.c_str()));
  // Read at once, before another system call can replace the code.
  if (result.handle == nullptr) result.error = system_message(GetLastError());
  return result;
}

void* find_symbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void close_library(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

const char* default_plugin_file_name() { return "liverydock.dll"; }

std::filesystem::path executable_folder() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    // A path that doesn't fit is cut and the returned length equals the buffer size, so only a
    // smaller length is complete. With MAX_PATH at 260, a 300-character path returns 260, the
    // buffer grows to 520, and the next call returns 300.
    if (length < buffer.size())
      return std::filesystem::path(std::wstring(buffer.data(), length)).parent_path();
    buffer.resize(buffer.size() * 2);
  }
}

void watch_stop_signals() { SetConsoleCtrlHandler(on_console_control, TRUE); }

bool stop_requested() { return stop_flag.load(); }

void keep_socket_library_loaded() {
  WSADATA data;
  // Winsock counts start-ups, so a plugin's own clean-up only takes back its own.
  WSAStartup(MAKEWORD(2, 2), &data);  // never cleaned up: it lasts until the process ends
}

void set_environment_variable(const char* name, const std::string& value) {
  // The C runtime's copy, which the plugin reads with _dupenv_s (the DLL shares the host's runtime).
  _putenv_s(name, value.c_str());
}

void use_raw_output_streams() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace host
