#include "plugin/write_presets_file.h"

#include <new>
#include <random>
#include <system_error>

#include "plugin/new_file.h"
#include "presets/presets_document.h"

namespace plugin {

namespace fs = std::filesystem;

namespace {

constexpr int kTemporaryNameTries = 16;

// "<target>.<16 random hex digits>.tmp": unguessable, so a name planted beforehand is never ours.
fs::path temporary_name(const fs::path& target, std::mt19937_64& random) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  std::uint64_t bits = random();
  std::string suffix(16, '0');
  for (char& digit : suffix) {
    digit = kHexDigits[bits & 0x0F];
    bits >>= 4;
  }
  fs::path temporary = target;
  temporary += "." + suffix + ".tmp";
  return temporary;
}

}  // namespace

std::string replace_file(const fs::path& target, std::string_view bytes) {
  std::error_code error;
  fs::create_directories(target.parent_path(), error);
  if (error) return error.message();

  std::random_device seed;
  std::mt19937_64 random((static_cast<std::uint64_t>(seed()) << 32) ^ seed());
  fs::path temporary;
  NewFileWrite written;
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    temporary = temporary_name(target, random);
    written = write_new_file(temporary, bytes);
    if (!written.name_taken) break;
  }
  if (!written.ok) return written.reason;

  fs::rename(temporary, target, error);
  if (error) {
    std::string reason = error.message();
    fs::remove(temporary, error);
    return reason;
  }
  return "";
}

void write_presets_file(GameWrapper* game, CVarManagerWrapper& console, PresetsDocumentBuilder build) {
  std::string failure;
  // A console callback must not throw into the host: whatever fails is told on the command's line.
  try {
    const fs::path target = game->GetDataFolder() / "liverydock" / "presets.json";
    const http::Response document = (build != nullptr ? build : presets::presets_document)(game);
    // presets_document answers 200 or presets_not_loaded; the latter must not replace a good export.
    failure = document.status == 200 ? replace_file(target, document.body)
                                     : "the game hasn't loaded your presets yet";
  } catch (const std::bad_alloc&) {
    failure = "not enough memory";
  } catch (...) {
    failure = "the plugin failed";
  }
  if (failure.empty()) {
    console.log("Liverydock: wrote your presets to liverydock\\presets.json in BakkesMod's data folder.");
  } else {
    console.log("Liverydock: couldn't write liverydock\\presets.json in BakkesMod's data folder: " + failure +
                ".");
  }
}

}  // namespace plugin
