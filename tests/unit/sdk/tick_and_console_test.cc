// The game thread's task queue (Execute and run_tick) and the host console.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bakkesmod/wrappers/cvarmanagerwrapper.h"
#include "pluginsdk/sim/console.h"
#include "pluginsdk/sim/game_control.h"
#include "pluginsdk/sim/garage.h"
#include "sim_test_support.h"

namespace {

TEST(RunTick, RunsQueuedTasksOnceInOrderWithTheGamesOwnWrapperAndDestroysThem) {
  sim::GamePtr game = load_garage("{}");
  GameWrapper handle = sim::game_wrapper(*game);
  std::vector<std::string> ran;
  // A task that captures a copy of this pointer holds use_count at 2, so a fall back to 1 shows
  // that the task has been destroyed.
  auto owned_by_task = std::make_shared<int>(0);
  std::uintptr_t seen_address = 0;
  handle.Execute([&ran, owned_by_task](GameWrapper*) { ran.push_back("first"); });
  handle.Execute([&ran, &seen_address, &handle](GameWrapper* game_thread_game) {
    ran.push_back("second");
    seen_address = game_thread_game->GetUserLoadoutSave().memory_address;
    // Queued from inside a running task, so the tick under way must run and count only the two
    // that were there when it began.
    handle.Execute([&ran](GameWrapper*) { ran.push_back("queued while running"); });
  });
  EXPECT_EQ(sim::queued_task_count(*game), 2u);
  EXPECT_EQ(owned_by_task.use_count(), 2);

  EXPECT_EQ(sim::run_tick(*game), 2u);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
  // Rules out a task that never set the address, before the next check compares it with the one
  // seen through the outer wrapper.
  EXPECT_NE(seen_address, 0u);
  EXPECT_EQ(seen_address, handle.GetUserLoadoutSave().memory_address);
  EXPECT_EQ(owned_by_task.use_count(), 1);  // the task was destroyed after it ran
  EXPECT_EQ(sim::queued_task_count(*game), 1u);

  EXPECT_EQ(sim::run_tick(*game), 1u);  // a task queued during a tick waits for the next one
  EXPECT_EQ(ran.back(), "queued while running");
  EXPECT_EQ(sim::run_tick(*game), 0u);
}

TEST(RunTick, DropDestroysTasksUnrun) {
  sim::GamePtr game = load_garage("{}");
  auto owned_by_task = std::make_shared<int>(0);
  bool ran = false;
  sim::set_drop_tasks(*game, true);
  sim::game_wrapper(*game).Execute([&ran, owned_by_task](GameWrapper*) { ran = true; });
  sim::game_wrapper(*game).Execute([](GameWrapper*) {});
  // Back to 1 straight after Execute: a dropped task is destroyed at once, not kept until a tick.
  EXPECT_EQ(owned_by_task.use_count(), 1);
  EXPECT_EQ(sim::queued_task_count(*game), 0u);
  sim::set_drop_tasks(*game, false);
  // Ending the drop does not bring back the two tasks.
  EXPECT_EQ(sim::run_tick(*game), 0u);
  EXPECT_FALSE(ran);
  // The host reports each drop once.
  EXPECT_EQ(sim::take_dropped_task_count(*game), 2u);
  EXPECT_EQ(sim::take_dropped_task_count(*game), 0u);
}

TEST(RunTick, ThrowingTaskLeavesTheRestQueued) {
  sim::GamePtr game = load_garage("{}");
  bool later_ran = false;
  GameWrapper handle = sim::game_wrapper(*game);
  handle.Execute([](GameWrapper*) { throw 7; });
  handle.Execute([&later_ran](GameWrapper*) { later_ran = true; });
  EXPECT_THROW(sim::run_tick(*game), int);
  EXPECT_FALSE(later_ran);
  // The task that threw has left the queue, or this tick would throw again instead of running the
  // one behind it.
  EXPECT_EQ(sim::run_tick(*game), 1u);
  EXPECT_TRUE(later_ran);
}

TEST(RunTick, StallDelaysOnlyTheNextTick) {
  sim::GamePtr game = load_garage("{}");
  sim::stall_next_tick(*game, std::chrono::milliseconds(150));
  const auto start = std::chrono::steady_clock::now();
  // No task is queued, so the wait measured here comes from the stall and not from work.
  sim::run_tick(*game);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
  const auto second = std::chrono::steady_clock::now();
  sim::run_tick(*game);
  // A stall that stayed in force would make this tick take at least 150 ms as well.
  EXPECT_LT(std::chrono::steady_clock::now() - second, std::chrono::milliseconds(150));
}

TEST(DataFolder, IsWhatTheHostSet) {
  sim::GamePtr game = load_garage("{}");
  sim::set_data_folder(*game, std::filesystem::path("some") / "data");
  // The relative path comes back as it was given, not made absolute.
  EXPECT_EQ(sim::game_wrapper(*game).GetDataFolder(), std::filesystem::path("some") / "data");
}

TEST(Console, LogLinesReachTheSinkExactly) {
  std::vector<std::string> lines;
  sim::ConsolePtr console = sim::make_console([&lines](const std::string& line) { lines.push_back(line); });
  CVarManagerWrapper cvars = sim::console_wrapper(*console);
  cvars.log("Liverydock: ready");
  // The length 13 is needed because a string built from the pointer alone would stop at the NUL,
  // after 9 characters. The sink must get this as one line, with the line break and the NUL still
  // in it.
  cvars.log(std::string("two\nlines\0nul", 13));
  // An empty line still reaches the sink, as an entry of its own.
  cvars.log("");
  EXPECT_EQ(lines, (std::vector<std::string>{"Liverydock: ready", std::string("two\nlines\0nul", 13), ""}));
}

TEST(Console, CommandsGetAllWordsAndALaterRegistrationReplaces) {
  sim::ConsolePtr console = sim::make_console([](const std::string&) {});
  CVarManagerWrapper cvars = sim::console_wrapper(*console);
  std::vector<std::string> first_got;
  std::vector<std::string> second_got;
  cvars.registerNotifier(
      "liverydock_presets", [&first_got](std::vector<std::string> words) { first_got = words; }, "first", 0);
  EXPECT_TRUE(sim::has_console_command(*console, "liverydock_presets"));
  EXPECT_EQ(sim::console_command_description(*console, "liverydock_presets"), "first");
  // The same name again: both the callback and the description of the first registration give way.
  cvars.registerNotifier(
      "liverydock_presets", [&second_got](std::vector<std::string> words) { second_got = words; },
      "Writes presets.json", 0);
  EXPECT_EQ(sim::console_command_description(*console, "liverydock_presets"), "Writes presets.json");

  // The command's name picks the callback and is also passed to it as the first word.
  EXPECT_TRUE(sim::run_console_command(*console, {"liverydock_presets", "a", "b"}));
  EXPECT_TRUE(first_got.empty());
  EXPECT_EQ(second_got, (std::vector<std::string>{"liverydock_presets", "a", "b"}));

  EXPECT_FALSE(sim::run_console_command(*console, {"unknown"}));
  // With no words there is no name to look up, and the result is the same as for an unknown
  // command.
  EXPECT_FALSE(sim::run_console_command(*console, {}));
  EXPECT_EQ(sim::console_command_description(*console, "unknown"), "");

  sim::forget_console_commands(*console);
  EXPECT_FALSE(sim::has_console_command(*console, "liverydock_presets"));
  EXPECT_FALSE(sim::run_console_command(*console, {"liverydock_presets"}));
}

TEST(Console, CommandMayReplaceItselfWhileRunning) {
  sim::ConsolePtr console = sim::make_console([](const std::string&) {});
  CVarManagerWrapper cvars = sim::console_wrapper(*console);
  auto state = std::make_shared<std::string>("kept alive");
  std::string seen;
  cvars.registerNotifier(
      "self",
      [&cvars, &seen, state](std::vector<std::string>) {
        // Replacing the entry would destroy the callback in the middle of its own run if the
        // console called it in place, without keeping it alive for the call.
        cvars.registerNotifier("self", std::function<void(std::vector<std::string>)>(), "", 0);
        seen = *state;  // the running callback's captures must still be alive here
      },
      "", 0);
  // Leaves the callback's capture as the only owner of the string, so the string lives just as
  // long as the callback does.
  state.reset();
  // The run counts as a success even though the command replaced itself on the way.
  EXPECT_TRUE(sim::run_console_command(*console, {"self"}));
  EXPECT_EQ(seen, "kept alive");
}

}  // namespace
