// The liverydock_presets console command: writes the presets document, as GET /presets gives it, to
// liverydock/presets.json in the host's data folder. Runs on the game thread (the host runs console
// commands there), and calls presets_document directly.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "bakkesmod/wrappers/GameWrapper.h"
#include "bakkesmod/wrappers/cvarmanagerwrapper.h"
#include "http/response.h"

namespace plugin {

using PresetsDocumentBuilder = http::Response (*)(GameWrapper*);

// Builds the document first, then replaces <data folder>/liverydock/presets.json with it through a
// temporary file beside it, so an existing file is never left empty or half written. Logs
// "Liverydock: wrote your presets ..." on success, and otherwise "Liverydock: couldn't write ...:
// <reason>." with the existing file as it was: when the game has not loaded the presets (the user's
// last good export is kept), when the folder or the file could not be written, or when building the
// document failed (out of memory, anything thrown). Nothing is thrown out of this function.
// `build` is presets_document but for tests.
// REQUIRES: game thread; `game` is not null.
void write_presets_file(GameWrapper* game, CVarManagerWrapper& console,
                        PresetsDocumentBuilder build = nullptr);

// Replaces `target` with `bytes`: creates its folder (and any missing folder above it), writes a new
// temporary file with a unique name beside it (created exclusively, never through a link) and renames
// that over `target`. Returns "" on success, else why it failed; on failure `target` is as it was and
// no temporary file is left.
[[nodiscard]] std::string replace_file(const std::filesystem::path& target, std::string_view bytes);

}  // namespace plugin
