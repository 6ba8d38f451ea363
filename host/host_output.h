// The host's two output streams: the plugin's console lines go to standard output exactly as logged,
// the host's own messages to standard error with the "liverydock-host: " prefix. Each line is flushed
// at once. Any thread may call these; lines never interleave.
#pragma once

#include <string_view>

namespace host {

void print_console_line(std::string_view line);
void print_host_message(std::string_view message);
// Several lines of the host's own on standard error, as given (`text` ends in a line break).
void print_host_text(std::string_view text);

}  // namespace host
