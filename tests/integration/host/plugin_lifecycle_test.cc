// The plugin class in this process with its real server on the fixed port: load twice, destroy
// without unload.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host_process.h"
#include "plugin/liverydock_plugin.h"
#include "pluginsdk/sim/console.h"
#include "pluginsdk/sim/game_control.h"
#include "pluginsdk/sim/garage.h"
#include "port_guard.h"
#include "support/eventually.h"

namespace plugin {

namespace {

TEST(LiverydockLifecycle, SecondLoadKeepsAListeningServerAndDestructionFreesThePort) {
  ASSERT_TRUE(wait_for_free_port(liverydock_port, std::chrono::seconds(60)));
  sim::GarageLoad load = sim::load_garage_text("{}", "garage.json");
  ASSERT_TRUE(load.game) << load.error;
  std::vector<std::string> lines;
  sim::ConsolePtr console = sim::make_console([&lines](const std::string& line) { lines.push_back(line); });

  auto plugin = std::make_unique<Liverydock>();
  plugin->cvarManager = std::make_shared<CVarManagerWrapper>(sim::console_wrapper(*console));
  plugin->gameWrapper = std::make_shared<GameWrapper>(sim::game_wrapper(*load.game));
  plugin->onLoad();
  // Once the second load built its server while the first still held the port, and ended deaf.
  plugin->onLoad();

  const std::string ready = "Liverydock: ready. Open " LIVERYDOCK_SITE_HOST "/bakkesmod and press Connect.";
  EXPECT_EQ(lines, (std::vector<std::string>{ready, ready}));
  ASSERT_NE(plugin->server(), nullptr);
  EXPECT_EQ(plugin->server()->error(), "");
  EXPECT_EQ(http_call("GET", "/status").status, 200);
  EXPECT_EQ(
      sim::console_command_description(*console, "liverydock_presets"),
      "Writes your presets, as the site reads them, to liverydock\\presets.json in BakkesMod's data folder");

  // Destroyed without onUnload: the destructor stops the server and frees the port.
  plugin.reset();
  EXPECT_EQ(http_call("GET", "/status").status, 0);
  EXPECT_TRUE(wait_for_free_port(liverydock_port, std::chrono::seconds(0)));
  sim::forget_console_commands(*console);
}

TEST(LiverydockLifecycle, SecondLoadAndUnloadAnswerAWaitingRequestAtOnce) {
  // Nothing ticks this game: a game request waits until the plugin stops its server.
  ASSERT_TRUE(wait_for_free_port(liverydock_port, std::chrono::seconds(60)));
  sim::GarageLoad load = sim::load_garage_text("{}", "garage.json");
  ASSERT_TRUE(load.game) << load.error;
  sim::ConsolePtr console = sim::make_console([](const std::string&) {});
  auto plugin = std::make_unique<Liverydock>();
  plugin->cvarManager = std::make_shared<CVarManagerWrapper>(sim::console_wrapper(*console));
  plugin->gameWrapper = std::make_shared<GameWrapper>(sim::game_wrapper(*load.game));
  plugin->onLoad();

  for (const bool second_load : {true, false}) {
    SCOPED_TRACE(second_load ? "second onLoad" : "onUnload");
    HttpReply reply;
    std::thread client([&reply] { reply = http_call("GET", "/presets"); });
    ASSERT_TRUE(test_support::eventually([&] { return sim::queued_task_count(*load.game) > 0; },
                                         std::chrono::seconds(3)));
    ASSERT_EQ(sim::queued_task_count(*load.game), 1u);
    const auto start = std::chrono::steady_clock::now();
    if (second_load) {
      plugin->onLoad();
    } else {
      plugin->onUnload();
    }
    const auto took = std::chrono::steady_clock::now() - start;
    client.join();
    EXPECT_LT(took, std::chrono::milliseconds(500));
    EXPECT_EQ(reply.status, 503);
    EXPECT_EQ(reply.body, R"({"error":"The game didn't answer."})");
    // The withdrawn task runs as a no-op when the game gets to it.
    EXPECT_EQ(sim::run_tick(*load.game), 1u);
  }
  EXPECT_EQ(plugin->server(), nullptr);
  plugin.reset();
  sim::forget_console_commands(*console);
}

}  // namespace

}  // namespace plugin
