// POSIX side of platform.h: dlopen, /proc/self/exe, sigaction, setenv.
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>

#include <atomic>
#include <system_error>

#include "platform.h"

namespace host {

namespace {

// Only ever goes from false to true, so a repeated signal changes nothing.
std::atomic<bool> stop_flag{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

extern "C" void on_stop_signal(int) { stop_flag.store(true); }

}  // namespace

LibraryOpen open_library(const std::filesystem::path& file) {
  LibraryOpen result;
  // RTLD_NOW resolves the library's functions here, so a missing one fails the load instead of a
  // later call. RTLD_LOCAL keeps its symbols from resolving references in libraries loaded later.
  result.handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (result.handle == nullptr) {
    const char* error = dlerror();
    result.error = error != nullptr ? error : "dlopen failed";
  }
  return result;
}

void* find_symbol(void* library, const char* name) { return dlsym(library, name); }

void close_library(void* library) { dlclose(library); }

const char* default_plugin_file_name() { return "liverydock.so"; }

void set_environment_variable(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }

std::filesystem::path executable_folder() {
  std::error_code error;
  // The link names the running program: /opt/tools/host gives /opt/tools. On failure the empty
  // path makes the default plugin file a bare name, looked up in the current folder.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : program.parent_path();
}

void watch_stop_signals() {
  struct sigaction action = {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool stop_requested() { return stop_flag.load(); }

void keep_socket_library_loaded() {}

void use_raw_output_streams() {}

}  // namespace host
