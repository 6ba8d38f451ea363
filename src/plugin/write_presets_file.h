// The liverydock_presets console command: writes the presets document, as GET /presets gives it, to
// liverydock/presets.json in the host's data folder. Runs on the game thread (the host runs console
// commands there), and calls presets_document directly.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "pluginsdk/cvar_manager_wrapper.h"
#include "pluginsdk/game_wrapper.h"

// Builds the document first, then replaces <data folder>/liverydock/presets.json with it through a
// temporary file beside it, so an existing file is never left empty or half written. Logs
// "Liverydock: wrote your presets ..." on success, "Liverydock: couldn't write ...: <reason>." when
// the folder or the file could not be written (no temporary file is left then). The document's
// status is not looked at: a 503 body is written like any other. A throw from the SDK or from
// presets_document leaves this function before any file is touched and nothing is logged.
// REQUIRES: game thread; `game` is not null.
void write_presets_file(GameWrapper* game, CVarManagerWrapper& console);

// Replaces `target` with `bytes`: creates its folder (and any missing folder above it), writes a
// temporary file "<target>.tmp" beside it and renames that over `target`. Returns "" on success,
// else why it failed; on failure `target` is as it was and no temporary file is left.
[[nodiscard]] std::string replace_file(const std::filesystem::path& target, std::string_view bytes);
