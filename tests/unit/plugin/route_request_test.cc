/*
 * Drives route_request directly with request structs and, for one route, behind http::gate_request
 * with raw request text. A reply either holds its response at once, as for /status and the 404
 * rows, or a pending job that the game thread must run before the answer can be read. Tests of
 * immediate answers use a bridge without a game; the last test loads a garage, ticks a simulated
 * game thread once for each job and then reads the game itself.
 */
#include "plugin/route_request.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <utility>

#include "http/gate_request.h"
#include "http/read_request.h"
#include "plugin/allowed_origins.h"
#include "pluginsdk/sim/game_control.h"
#include "pluginsdk/sim/garage.h"
#include "presets/presets_document.h"
#include "support/game_thread.h"

namespace plugin {

namespace {

constexpr const char* not_found = R"({"error":"not found"})";

// The answer of a reply, as the server reads it once the game thread has run the work.
// As the server does: the answer now, or the pending work's once it wakes (a document is written
// on a thread of its own after the game part has run).
http::Response answer_of(http::Reply reply) {
  if (!reply.pending) return reply.response;
  // Shared with the callback, which may still run after this function has given up waiting; a
  // promise on the stack would be gone by then.
  auto woken = std::make_shared<std::promise<void>>();
  std::future<void> wake = woken->get_future();
  reply.pending->notify_when_done([woken] { woken->set_value(); });
  // Asked only after the callback is registered: work that is already done shows here, and work
  // that ends later fulfils the promise, so neither order loses the answer.
  if (auto result = reply.pending->result()) return {result->status, *result->body};
  // Status 0 is no HTTP status, so a check for 200 fails, and the body tells a missing wake-up
  // from a wake-up without a result.
  if (wake.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return {0, "no wake-up"};
  if (auto result = reply.pending->result()) return {result->status, *result->body};
  return {0, "no answer"};
}

TEST(RouteRequest, AnswersStatusAndRefusesEveryOtherRouteWithoutTouchingTheGame) {
  // A null game: none of these rows may reach the game-thread bridge.
  GameBridge bridge(std::make_shared<GameWrapper>(0, PLUGINTYPE_FREEPLAY, typeid(void)),
                    std::make_shared<StopSignal>());
  struct Case {
    const char* name;
    const char* method;
    const char* path;
    int status;
    std::string body;
  };
  const Case cases[] = {
      {"status", "GET", "/status", 200,
       R"({"plugin":"liverydock","version":)" LIVERYDOCK_PROJECT_VERSION "}"},
      {"path case differs", "GET", "/Status", 404, not_found},
      {"trailing slash", "GET", "/status/", 404, not_found},
      {"method case differs", "get", "/status", 404, not_found},
      {"HEAD", "HEAD", "/status", 404, not_found},
      {"POST status", "POST", "/status", 404, not_found},
      {"GET import", "GET", "/import", 404, not_found},
      {"POST presets", "POST", "/presets", 404, not_found},
      {"options lower case", "options", "/presets", 404, not_found},
      {"empty path", "GET", "", 404, not_found},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const http::Reply reply = route_request(bridge, http::Request{c.method, c.path, "ignored body"});
    // A pending reply would mean a job handed to the game, and no game thread runs here to finish
    // it.
    ASSERT_EQ(reply.pending, nullptr);
    const http::Response& response = reply.response;
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(response.body, c.body);
  }
}

TEST(RouteRequest, StatusWithQueryPassesTheGateWithAnAllowedOrigin) {
  auto bridge = std::make_shared<GameBridge>(
      std::make_shared<GameWrapper>(0, PLUGINTYPE_FREEPLAY, typeid(void)), std::make_shared<StopSignal>());
  const http::Handler handler = [bridge](const http::Request& request) {
    return route_request(*bridge, request);
  };
  for (const std::string& origin : allowed_origins) {
    SCOPED_TRACE(origin);
    // The port in the Host header and the port given to the gate are both 45163, and the origin is
    // one from the list, so the request reaches the handler and /status?x=1 must be answered like
    // /status.
    const http::GateOutcome outcome = http::gate_request(
        http::read_request("GET /status?x=1 HTTP/1.1\r\nHost: 127.0.0.1:45163\r\nOrigin: " + origin +
                           "\r\n\r\n"),
        45163, allowed_origins, handler);
    ASSERT_EQ(outcome.pending, nullptr);
    const std::string& response = outcome.text;
    EXPECT_EQ(response.rfind("HTTP/1.1 200 ", 0), 0u) << response;
    EXPECT_NE(response.find("Access-Control-Allow-Origin: " + origin + "\r\n"), std::string::npos)
        << response;
    const std::string document = R"({"plugin":"liverydock","version":)" LIVERYDOCK_PROJECT_VERSION "}";
    // A response shorter than the document would make the unsigned subtraction below wrap around
    // and substr throw.
    ASSERT_GE(response.size(), document.size());
    EXPECT_EQ(response.substr(response.size() - document.size()), document) << response;
  }
}

TEST(AllowedOrigins, AreTheSiteAndTheTwoLoopbackPages) {
  // Stops on a wrong size, because the indexes below would otherwise read past the end.
  ASSERT_EQ(allowed_origins.size(), 3u);
  EXPECT_EQ(allowed_origins[0], "https://" LIVERYDOCK_SITE_HOST);
  EXPECT_EQ(allowed_origins[1], "http://127.0.0.1:8080");
  EXPECT_EQ(allowed_origins[2], "http://localhost:8080");
}

// A single preset at index 0, which "equipped" names, so a document of the untouched garage begins
// with Night run marked as equipped.
constexpr const char* garage = R"({
  "products": {"23": 0},
  "slots": [{"index": 0, "default": 23}],
  "unlocked": [23],
  "presets": [{"name": "Night run", "teams": [{"products": [23], "primary": 12, "accent": 35}, null]}],
  "equipped": 0
})";

TEST(RouteRequest, GameRoutesRunTheirJobsOnTheGameThread) {
  sim::GarageLoad load = sim::load_garage_text(garage, "garage.json");
  ASSERT_TRUE(load.game) << load.error;
  const auto game = std::make_shared<GameWrapper>(sim::game_wrapper(*load.game));
  GameBridge bridge(game, std::make_shared<StopSignal>());

  // Declared outside the block so that both answers outlive the game thread, which ends at the
  // closing brace.
  http::Response presets;
  http::Response import;
  {
    test_support::GameThread game_thread(*load.game);
    http::Reply presets_reply = route_request(bridge, http::Request{"GET", "/presets", ""});
    ASSERT_NE(presets_reply.pending, nullptr);
    EXPECT_NE(presets_reply.pending->document(), 0u) << "the presets document counts against the bound";
    presets_reply.pending->begin();  // as the server does when a document may be read
    // The presets job runs before the import is even routed, so its answer shows the garage as it
    // was loaded.
    game_thread.tick();
    presets = answer_of(std::move(presets_reply));
    // The item line gives team 0, slot 0 and product 23, then paint, team and edition as 0, the
    // same order in which import_text in document_as_garage_test.cc writes them.
    http::Reply import_reply =
        route_request(bridge, http::Request{"POST", "/import", "name Imported\nitem 0 0 23 0 0 0\n"});
    game_thread.tick();
    import = answer_of(std::move(import_reply));
  }
  // The game thread has stopped: this thread may read the game now.
  const std::string after_import = presets::presets_document(game.get()).body;

  EXPECT_EQ(presets.status, 200);
  EXPECT_EQ(presets.body.rfind(R"({"presets":[{"name":"Night run","equipped":true,)", 0), 0u) << presets.body;
  EXPECT_EQ(import.status, 200) << import.body;
  // The import puts its preset at the top and equips it.
  EXPECT_EQ(after_import.rfind(R"({"presets":[{"name":"Imported","equipped":true,)", 0), 0u) << after_import;
}

}  // namespace

}  // namespace plugin
