// The plugin class in this process with its real server on the fixed port: load twice, destroy
// without unload.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host_process.h"
#include "plugin/liverydock_plugin.h"
#include "pluginsdk/sim/console.h"
#include "pluginsdk/sim/garage.h"
#include "port_guard.h"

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
  EXPECT_EQ(sim::console_command_description(*console, "liverydock_presets"),
            "Writes your presets, as the site reads them, to liverydock\\presets.json in BakkesMod's data folder");

  // Destroyed without onUnload: the destructor stops the server and frees the port.
  plugin.reset();
  EXPECT_EQ(http_call("GET", "/status").status, 0);
  EXPECT_TRUE(wait_for_free_port(liverydock_port, std::chrono::seconds(0)));
  sim::forget_console_commands(*console);
}

}  // namespace
