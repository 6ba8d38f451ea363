// What the development host needs from the operating system: loading a library and finding its
// symbols, where the host program lives, the stop signals, and raw standard streams. One
// implementation per platform: platform_posix.cc, platform_windows.cc. Main thread unless noted.
#pragma once

#include <filesystem>
#include <string>

namespace host {

// An open library, or why it could not be opened (then `handle` is null).
struct LibraryOpen {
  void* handle = nullptr;
  std::string error;
};

[[nodiscard]] LibraryOpen open_library(const std::filesystem::path& file);
// The address of the exported symbol `name`, or null.
[[nodiscard]] void* find_symbol(void* library, const char* name);
void close_library(void* library);

// The plugin library's file name on this platform: "liverydock.so" or "liverydock.dll".
[[nodiscard]] const char* default_plugin_file_name();
// The folder of the running host program; empty when it cannot be told.
[[nodiscard]] std::filesystem::path executable_folder();

// From now on SIGINT and SIGTERM (Ctrl-C, Ctrl-Break and closing the console on Windows) only set a
// flag that stop_requested() reads; any thread may read it.
void watch_stop_signals();
[[nodiscard]] bool stop_requested();

// Starts the platform's socket library for the whole run, as the game does (it is online): a plugin's
// own start-up and clean-up then never unload it between plugin loads. Nothing to do on POSIX.
void keep_socket_library_loaded();

// Standard output and error pass bytes unchanged (no CR added before LF on Windows).
void use_raw_output_streams();

// Sets an environment variable of this process, where a library loaded later reads it (getenv).
void set_environment_variable(const char* name, const std::string& value);

}  // namespace host
