// The switches and the game-thread tick of the simulated game, used by the development host's `sim`
// commands and by tests. The switches may be flipped from any thread; run_tick runs on the thread that
// plays the game thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>

#include "pluginsdk/api.h"
#include "pluginsdk/sim/garage.h"

namespace sim {

// Whether GetItemsWrapper / GetUserLoadoutSave give the game's objects or null wrappers.
PLUGINSDK_API void set_inventory_available(Game& game, bool available);
PLUGINSDK_API void set_presets_available(Game& game, bool available);
// While `team` is 0 or 1, AddPreset gives each new preset no loadout object for that team, so
// GetLoadoutData shows a null wrapper there; -1 (the default) gives both teams their loadouts.
PLUGINSDK_API void set_new_presets_without_team(Game& game, int team);
// Moves the paint block of every loadout, and of every loadout made later, as a game update could:
// `moved` puts it at another place, where the color and finish getters then read it, and bytes
// 144..191 then hold other fields (a pattern that is no paint record); false puts it back at byte 144.
// The block's bytes move with it, so the getters report what they did before. Unlike the other
// switches, REQUIRES: game thread (or no game thread running), since it rewrites loadout objects.
PLUGINSDK_API void set_paint_block_moved(Game& game, bool moved);
PLUGINSDK_API bool paint_block_moved(const Game& game);
// While on, Execute destroys each task at once without running it.
PLUGINSDK_API void set_drop_tasks(Game& game, bool drop);
// The number of tasks Execute destroyed unrun since the last call (the host reports them).
PLUGINSDK_API std::size_t take_dropped_task_count(Game& game);
// The next run_tick first sleeps this long (a stalled game thread).
PLUGINSDK_API void stall_next_tick(Game& game, std::chrono::milliseconds duration);
// What GameWrapper::GetDataFolder returns.
PLUGINSDK_API void set_data_folder(Game& game, const std::filesystem::path& folder);

// One tick of the game thread: sleeps a pending stall, then runs every task queued before the tick
// began, each once, in order, destroying each after it ran. Returns the number of tasks run.
PLUGINSDK_API std::size_t run_tick(Game& game);
PLUGINSDK_API std::size_t queued_task_count(const Game& game);

}  // namespace sim
