/*
 * Writes to standard output and standard error under one mutex shared by both streams, so a whole
 * line or text goes out before another thread's begins.
 */
#include "host_output.h"

#include <cstdio>
#include <mutex>

namespace host {

namespace {

std::mutex output_mutex;

// The lock spans prefix, text and line break; fwrite takes explicit sizes because a string_view
// needn't end in a null.
void write_line(std::FILE* stream, std::string_view prefix, std::string_view line) {
  const std::lock_guard<std::mutex> lock(output_mutex);
  std::fwrite(prefix.data(), 1, prefix.size(), stream);
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

}  // namespace

void print_console_line(std::string_view line) { write_line(stdout, "", line); }

void print_host_message(std::string_view message) { write_line(stderr, "liverydock-host: ", message); }

void print_host_text(std::string_view text) {
  const std::lock_guard<std::mutex> lock(output_mutex);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace host
