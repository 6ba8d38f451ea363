// Writes a file that must not exist yet: created exclusively, never through a link. The presets file
// command writes its temporary file with it, on the game thread. One source file per platform.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace plugin {

struct NewFileWrite {
  bool ok = false;
  bool name_taken = false;  // something (a file, a folder, a link) already has the name
  std::string reason;       // why it failed, for the console line; empty on success
};

// Creates `path` only if nothing has that name (O_CREAT|O_EXCL, or CREATE_NEW on Windows: a link of
// that name makes it fail rather than being followed) and writes `bytes` into it. On a failure after
// the file was made, the file is removed again.
[[nodiscard]] NewFileWrite write_new_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace plugin
