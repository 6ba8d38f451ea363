#include "plugin/write_presets_file.h"

#include <cerrno>
#include <fstream>
#include <system_error>

#include "presets/presets_document.h"

namespace fs = std::filesystem;

namespace {

// The C library's text for the errno a failed stream call left, or `fallback` when it left none.
std::string errno_reason(int error_number, const char* fallback) {
  return error_number != 0 ? std::generic_category().message(error_number) : std::string(fallback);
}

}  // namespace

std::string replace_file(const fs::path& target, std::string_view bytes) {
  std::error_code error;
  fs::create_directories(target.parent_path(), error);
  if (error) return error.message();

  fs::path temporary = target;
  temporary += ".tmp";
  {
    errno = 0;
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out.is_open()) return errno_reason(errno, "the file couldn't be opened");
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (out.fail()) {
      const std::string reason = errno_reason(errno, "the file couldn't be written");
      fs::remove(temporary, error);
      return reason;
    }
  }

  fs::rename(temporary, target, error);
  if (error) {
    const std::string reason = error.message();
    fs::remove(temporary, error);
    return reason;
  }
  return "";
}

void write_presets_file(GameWrapper* game, CVarManagerWrapper& console) {
  const fs::path target = game->GetDataFolder() / "liverydock" / "presets.json";
  const http::Response document = presets_document(game);

  const std::string failure = replace_file(target, document.body);
  if (failure.empty()) {
    console.log("Liverydock: wrote your presets to liverydock\\presets.json in BakkesMod's data folder.");
  } else {
    console.log("Liverydock: couldn't write liverydock\\presets.json in BakkesMod's data folder: " +
                failure + ".");
  }
}
