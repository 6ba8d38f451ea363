// The simulated game behind the SDK stand-in, as the development host and the tests drive it: load a
// garage file into a game, save a game back as a garage file, and run the game thread's queued tasks.
// Only the host and tests include this; the plugin sees nothing but the SDK wrappers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "bakkesmod/wrappers/GameWrapper.h"
#include "pluginsdk/api.h"

namespace sim {

struct Game;  // the whole simulated game, opaque outside the SDK library

// Frees a game made by the SDK library (the type is opaque here).
struct PLUGINSDK_API GameDeleter {
  void operator()(Game* game) const;
};
using GamePtr = std::unique_ptr<Game, GameDeleter>;

// A loaded game, or the reason the garage was refused (then `game` is empty), such as
// `garage.json: owned[3].instance: expected "hex:hex"`. A presets document read as a garage also says,
// in `assumed`, what the game holds that the document does not tell (one line; empty for a garage file).
struct GarageLoad {
  GamePtr game;
  std::string error;
  std::string assumed;
};

// `label` names the source in messages (normally the file name). The text is a garage file, or a
// presets document (the plugin's GET /presets answer, its presets.json): an object whose `presets`
// array holds an entry with the key `equipped`, which no garage preset has.
PLUGINSDK_API GarageLoad load_garage_text(std::string_view json_text, std::string_view label);
PLUGINSDK_API GarageLoad load_garage_file(const std::filesystem::path& file);
// The game's current state as garage JSON text; load_garage_text of it gives the same game.
PLUGINSDK_API std::string save_garage_text(const Game& game);

// The address a GameWrapper carries for `game`: the host makes the plugin's game handle from it.
PLUGINSDK_API std::uintptr_t game_address(Game& game);
// A GameWrapper on `game` for a freeplay plugin of no particular class (tests and tools).
PLUGINSDK_API GameWrapper game_wrapper(Game& game);

}  // namespace sim
