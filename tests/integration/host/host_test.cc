// liverydock-host as a site developer runs it: a real process with a garage from tests/fixtures,
// driven through its console, answering real HTTP on 127.0.0.1:45163.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "host_process.h"
#include "port_guard.h"

namespace fs = std::filesystem;

namespace {

// The whole line the console shows once the plugin listens. next_line returns whole lines, so
// tests compare with == and a longer or shorter line fails. start_listening_host uses it to tell a
// listening plugin from one that printed something else.
const std::string ready_line =
    "Liverydock: ready. Open " LIVERYDOCK_SITE_HOST "/bakkesmod and press Connect.";
// The doubled backslash is one backslash in the output. Tests expect this same text on every
// platform, also where the file itself lies under forward slashes.
constexpr const char* written_line =
    "Liverydock: wrote your presets to liverydock\\presets.json in BakkesMod's data folder.";
// Tests compare these two bodies with the whole reply, so key order, spacing and punctuation all
// count.
constexpr const char* not_loaded_body = R"({"error":"The game hasn't loaded your presets yet."})";
constexpr const char* no_answer_body = R"({"error":"The game didn't answer."})";
// In the item line the first three numbers are team, slot and product: "item 0 2 4524" must end up
// as products[2] == 4524 in teams[0] of the new preset.
constexpr const char* import_text = "name Imported\ncolor 0 3 4\nitem 0 2 4524 5 0 0\n";

#if defined(_WIN32)
// The operating system's own number for an address in use, as Winsock reports it. The plugin's
// message ends with this number, so the expected text differs by platform.
constexpr const char* port_taken_error = "error 10048";
#else
// 98 is the number Linux gives EADDRINUSE.
constexpr const char* port_taken_error = "error 98";
#endif

// Joins with a forward slash and converts the result at the end, because HostProcess wants paths
// that are already native.
std::string fixture(const char* name) {
  return test_platform::native_path(std::string(LIVERYDOCK_FIXTURES_DIR) + "/" + name);
}

// Binary mode keeps Windows from translating line ends, so the result can be compared byte for
// byte with an HTTP body. A file that cannot be opened gives an empty string, not an error.
std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives each test a scratch folder, and starts hosts on the one fixed port, so two listening hosts
// cannot live at once. Tests follow a host through next_line, which moves a separate cursor for
// each stream: lines passed over on the way to a match cannot be found later. Waits on one stream
// must therefore stand in the order the host prints, while output and error can be read
// independently.
class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    // The counter keeps folders apart within one process, repeated tests included. The test name
    // keeps them apart when every test runs in a process of its own and the counter starts at 0
    // each time.
    scratch_ =
        fs::temp_directory_path() /
        ("liverydock-host-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
         std::to_string(counter++) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with the same name left behind; a folder that is not there is no
    // error. This overload throws on failure, so a test does not go on with old files.
    fs::remove_all(scratch_);
    fs::create_directories(scratch_);
  }
  void TearDown() override {
    // The overload with an error code does not throw, so a file that is still held cannot fail a
    // test that passed. Hosts held in a test's local variables are destroyed before this runs.
    std::error_code ignored;
    fs::remove_all(scratch_, ignored);
  }

  // Only names the folder. A test that needs something in it before the host starts has to create
  // it first.
  fs::path data_folder() const { return scratch_ / "data"; }

  std::vector<std::string> arguments(const fs::path& data, const std::vector<std::string>& extra = {}) const {
    std::vector<std::string> all = {"--garage", fixture("host_garage.json"), "--data",
                                    test_platform::native_path(data.string())};
    // The extra options come last so that they can override the defaults. The test of a player's
    // presets file passes a second --garage this way and relies on the later one being used.
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
  }

  // A host whose plugin listens; waits out a port that another test program still holds.
  std::unique_ptr<HostProcess> start_listening_host(const std::vector<std::string>& extra = {}) {
    // One limit for all attempts together. It is looked at only after an attempt has ended, so the
    // last attempt may finish later than 60 s.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    for (;;) {
      // A free port here is no promise: another program can take it before the host listens. The
      // loop covers that gap by starting a new host.
      wait_for_free_port(45163, 30s);
      auto host = std::make_unique<HostProcess>(arguments(data_folder(), extra));
      // Null means only that the process did not start. A host that runs but never became ready is
      // still returned, with a failure recorded, so a test's ASSERT_TRUE(host) does not stop for
      // it.
      if (!host->started()) return nullptr;
      const std::optional<std::string> line = host->next_line(Stream::output, "Liverydock: ", 20s);
      // Another line, such as the one about a taken port, leads to a new attempt. No line within
      // 20 s ends the loop at once. On a new attempt the old host is destroyed at the end of the
      // loop body, before the port is waited for again.
      if (line == ready_line || !line || std::chrono::steady_clock::now() > deadline) {
        // Passes on the way out with a ready host. For the two other ways out it records the
        // failure together with the host's own messages, which usually hold the reason.
        EXPECT_EQ(line, ready_line) << host->all(Stream::error);
        return host;
      }
    }
  }

  // Saves the host's game to a file and returns it as JSON.
  nlohmann::json saved_game(HostProcess& host) {
    // A new number for every save, so a test can take one state before and one after without
    // overwriting the first.
    const fs::path file = scratch_ / ("saved-" + std::to_string(saves_++) + ".json");
    host.send("sim save " + test_platform::native_path(file.string()));
    // send only hands the command over. The file is read after the host reports the save, since it
    // might be missing or incomplete before. The wait also passes over all earlier unread lines on
    // standard error.
    EXPECT_TRUE(host.next_line(Stream::error, "saved the game", 10s)) << host.all(Stream::error);
    // With exceptions turned off, bad or empty text gives a discarded value, not a throw. Tests
    // that look into the result check is_object() first.
    return nlohmann::json::parse(read_file(file), nullptr, false);
  }

  fs::path scratch_;
  int saves_ = 0;
};

TEST_F(HostTest, ServesStatusAndQuitsWithExitZero) {
  auto host = start_listening_host();
  ASSERT_TRUE(host);
  EXPECT_TRUE(host->next_line(Stream::error, "loaded Liverydock " LIVERYDOCK_PROJECT_VERSION " from", 10s))
      << host->all(Stream::error);

  const HttpReply reply = http_call("GET", "/status");
  EXPECT_EQ(reply.status, 200);
  // The version is pasted in without quotes around it, so it must appear in the JSON as a bare
  // number.
  EXPECT_EQ(reply.body, R"({"plugin":"liverydock","version":)" LIVERYDOCK_PROJECT_VERSION "}");
  EXPECT_NE(reply.head.find("\r\nAccess-Control-Allow-Origin: http://localhost:8080\r\n"), std::string::npos)
      << reply.head;

  // The answer names only the first word; the words after it must not be repeated.
  host->send("no_such_command with words");
  EXPECT_EQ(host->next_line(Stream::error, "no_such_command", 10s),
            "liverydock-host: unknown command: no_such_command (help lists the commands)");
  host->send("quit");
  // wait_for_exit gives an empty optional when time runs out. That never equals 0, so a host that
  // hangs fails here just like one with another exit code.
  EXPECT_EQ(host->wait_for_exit(15s), 0);
  // Sanitizer builds report faults at unload and exit here.
  host->wait_for_end_of_output(10s);
  const std::string messages = host->all(Stream::error);
  EXPECT_EQ(messages.find("Sanitizer"), std::string::npos) << messages;
  EXPECT_EQ(messages.find("runtime error"), std::string::npos) << messages;
}

TEST_F(HostTest, EndOfInputKeepsServingAndStopSignalUnloadsAndExitsZero) {
  auto host = start_listening_host();
  ASSERT_TRUE(host);
  host->close_input();
  // Waiting for the message makes sure the host has noticed the closed input before the request is
  // sent. Otherwise the request could be answered while input still counted as open.
  ASSERT_TRUE(host->next_line(Stream::error, "end of input", 10s));
  EXPECT_EQ(http_call("GET", "/status").status, 200);
  // Where there is no such signal the checks above have still run; only the second half is
  // skipped, and the destructor ends the host.
  if (!host->send_stop_signal()) GTEST_SKIP() << "no stop signal to send on this platform";
  EXPECT_TRUE(host->next_line(Stream::error, "unloaded the plugin", 10s)) << host->all(Stream::error);
  EXPECT_EQ(host->wait_for_exit(10s), 0);
}

TEST_F(HostTest, PresetsOverHttpEqualTheFileTheConsoleCommandWrites) {
  auto host = start_listening_host();
  ASSERT_TRUE(host);
  const HttpReply reply = http_call("GET", "/presets");
  ASSERT_EQ(reply.status, 200);
  // rfind with position 0 looks only at the start of the body, so this is a prefix test. Night run
  // must come first and not be equipped.
  EXPECT_EQ(reply.body.rfind(R"({"presets":[{"name":"Night run","equipped":false,)", 0), 0u) << reply.body;
  EXPECT_NE(reply.body.find(R"({"name":"Day \"trip\"","equipped":true,"teams":[)"), std::string::npos)
      << reply.body;

  // The words after the command are there to show that they have no effect on what is written or
  // reported.
  host->send("liverydock_presets these words change nothing");
  EXPECT_EQ(host->next_line(Stream::output, "Liverydock: ", 10s), written_line);
  // Read only after the console line reported the write. The comparison is byte for byte: both
  // ways out must give the same document, not merely equal JSON.
  EXPECT_EQ(read_file(data_folder() / "liverydock" / "presets.json"), reply.body);
}

TEST_F(HostTest, ImportedPresetIsAtTheTopAndEquipped) {
  auto host = start_listening_host();
  ASSERT_TRUE(host);
  const HttpReply reply = http_call("POST", "/import", import_text);
  EXPECT_EQ(reply.status, 200) << reply.body;

  const nlohmann::json game = saved_game(*host);
  ASSERT_TRUE(game.is_object());
  // The fixture holds two presets, so one import makes three. The new one takes index 0 and moves
  // the others down by one; "equipped" is an index too, so it must be 0.
  ASSERT_EQ(game["presets"].size(), 3u);
  EXPECT_EQ(game["presets"][0]["name"], "Imported");
  EXPECT_EQ(game["presets"][0]["teams"][0]["products"][2], 4524);
  EXPECT_EQ(game["equipped"], 0);
}

TEST_F(HostTest, PresetsNotLoadedAnswersAndTheFileCommandKeepsTheLastExport) {
  auto host = start_listening_host();
  ASSERT_TRUE(host);
  host->send("liverydock_presets");
  ASSERT_EQ(host->next_line(Stream::output, "Liverydock: ", 10s), written_line);
  const std::string last_export = read_file(data_folder() / "liverydock" / "presets.json");
  host->send("sim presets off");
  // Console input and HTTP travel separately. Waiting for this line ensures that the game has
  // dropped its presets before the request asks for them.
  ASSERT_TRUE(host->next_line(Stream::error, "sim presets off", 10s));

  const HttpReply reply = http_call("GET", "/presets");
  EXPECT_EQ(reply.status, 503);
  EXPECT_EQ(reply.body, not_loaded_body);
  host->send("liverydock_presets");
  EXPECT_EQ(host->next_line(Stream::output, "Liverydock: ", 10s),
            "Liverydock: couldn't write liverydock\\presets.json in BakkesMod's data folder: "
            "the game hasn't loaded your presets yet.");
  // The failed command must leave the earlier file as it was, neither emptied nor removed.
  EXPECT_EQ(read_file(data_folder() / "liverydock" / "presets.json"), last_export);
}

TEST_F(HostTest, ImportAnsweredAfterAStallNeverTakesEffect) {
  // Once an import answered 503 still created, named and equipped its preset when the stall ended.
  // The plugin's limit is a tenth of the game's, so the test waits half a second, not five.
  auto host = start_listening_host({"--game-limit-ms", "500"});
  ASSERT_TRUE(host);
  // Taken before the stall because a save has to wait for the game: asked for during the stall, it
  // would be answered only afterwards.
  const nlohmann::json before = saved_game(*host);
  // Four times the limit: a task that reached the game before the limit would run, and a loaded
  // machine may be slow to hand the request over.
  host->send("sim stall 2000");
  ASSERT_TRUE(host->next_line(Stream::error, "sim stall 2000", 10s));

  const auto start = std::chrono::steady_clock::now();
  const HttpReply reply = http_call("POST", "/import", import_text);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(reply.status, 503);
  EXPECT_EQ(reply.body, no_answer_body);
  // An answer at the 500 ms limit lies between the two bounds. A refusal given at once would miss
  // the lower one, and an answer that waited for the 2000 ms stall to end would miss the upper
  // one.
  EXPECT_GE(waited, 450ms);
  EXPECT_LT(waited, 1500ms);

  // The host reads `sim save` only after the stalled tick, which reached the withdrawn task.
  EXPECT_EQ(saved_game(*host), before);
}

// The lines of liverydock_check, read up to and with its verdict.
std::vector<std::string> check_lines(HostProcess& host) {
  // The prefix "Liverydock check: " does not contain "Liverydock: ", so neither kind of line is
  // mistaken for the other when tests wait for them.
  host.send("liverydock_check");
  std::vector<std::string> lines;
  // A full check is three findings and a verdict. If a line does not come within 10 s the loop
  // ends, and the caller sees the shorter list in its comparison.
  for (int i = 0; i < 4; ++i) {
    std::optional<std::string> line = host.next_line(Stream::output, "Liverydock check: ", 10s);
    if (!line) break;
    lines.push_back(*line);
  }
  return lines;
}

// A game update that moves the paint block: liverydock_check tells the player, and an import with colors
// says they were not set and writes nothing, neither where the plugin reads the block nor where the game
// now keeps it.
TEST_F(HostTest, CheckCommandTellsOfAMovedPaintBlockAndTheImportSetsNoColors) {
  auto host = start_listening_host();
  ASSERT_TRUE(host);
  // These two findings are expected word for word before and after the move, which shows that only
  // the paint block line and the verdict react to it.
  const std::string addresses =
      "Liverydock check: preset addresses: 2 of 2 presets keep an address of their own when read again; the "
      "equipped one is among them";
  const std::string item_ids =
      "Liverydock check: item ids: 2 of 2 ids of copies you own sit in their item's slot";
  const std::string passed =
      "Liverydock check: passed: the game is laid out as this version of Liverydock expects.";
  EXPECT_EQ(check_lines(*host),
            (std::vector<std::string>{
                "Liverydock check: paint block: 3 of 3 loadouts agree with the game's color getters",
                addresses, item_ids, passed}));

  host->send("sim paint-block moved");
  ASSERT_TRUE(host->next_line(Stream::error, "sim paint-block moved", 10s)) << host->all(Stream::error);
  EXPECT_EQ(
      check_lines(*host),
      (std::vector<std::string>{
          "Liverydock check: paint block: 3 of 3 loadouts disagree with the game's color getters (first: "
          "preset 1 \"Night run\", blue)",
          addresses, item_ids,
          "Liverydock check: FAILED: the game is no longer laid out as this version of Liverydock expects: "
          "imports will not set colors, and paint_raw in the presets the site reads is not the game's "
          "paint. Please report it with these lines (Liverydock's README: \"What to put in a bug "
          "report\")."}));

  // The text asks for colors on both teams and for one item. Colors are skipped and the item is
  // still equipped, so the import as a whole counts as done and answers 200.
  const HttpReply reply =
      http_call("POST", "/import", "name Imported\ncolor 0 3 4\ncolor 1 5 6\nitem 0 0 23 0 0 0\n");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(
      reply.body,
      R"({"name":"Imported","colors":"skipped","items":[{"team":0,"slot":0,"product":23,"result":"equipped"}]})");
  // The game's own colors of the new preset are still the 0 it was made with.
  const nlohmann::json game = saved_game(*host);
  ASSERT_TRUE(game.is_object());
  EXPECT_EQ(game["paint_block_moved"], true);
  ASSERT_EQ(game["presets"].size(), 3u);
  EXPECT_EQ(game["presets"][0]["name"], "Imported");
  // Every loadout of the new preset is looked at, because the import named colors for team 0 and
  // for team 1.
  for (const nlohmann::json& team : game["presets"][0]["teams"]) {
    EXPECT_EQ(team["primary"], 0) << team;
    EXPECT_EQ(team["accent"], 0) << team;
  }
  // Bytes 144..191 of the new loadouts hold the same other fields as those of a preset the import never
  // touched.
  const nlohmann::json presets = nlohmann::json::parse(http_call("GET", "/presets").body, nullptr, false);
  ASSERT_TRUE(presets.is_object());
  // Night run was at index 0 and is now at 1, since the imported preset was put above it. The name
  // check on the next line guards this assumption.
  const nlohmann::json& untouched = presets["presets"][1]["teams"][0]["paint_raw"];
  EXPECT_EQ(presets["presets"][1]["name"], "Night run");
  EXPECT_EQ(presets["presets"][0]["teams"][0]["paint_raw"], untouched);
  EXPECT_EQ(presets["presets"][0]["teams"][1]["paint_raw"], untouched);

  // Back in place, every loadout agrees again, the imported ones among them.
  host->send("sim paint-block sound");
  ASSERT_TRUE(host->next_line(Stream::error, "sim paint-block sound", 10s));
  const std::vector<std::string> lines = check_lines(*host);
  ASSERT_EQ(lines.size(), 4u);
  // The 3 loadouts from before plus the 2 teams of the imported preset make 5.
  EXPECT_EQ(lines[0], "Liverydock check: paint block: 5 of 5 loadouts agree with the game's color getters");
  EXPECT_EQ(lines[3], passed);
}

TEST_F(HostTest, SecondHostCannotListenButItsCommandWorks) {
  auto first = start_listening_host();
  ASSERT_TRUE(first);
  // Started directly, because start_listening_host would take the message about the taken port as
  // a reason to try again. Its own data folder proves that the file checked below was written by
  // this host and not by the first.
  HostProcess second(arguments(scratch_ / "second-data"));
  const std::optional<std::string> line = second.next_line(Stream::output, "Liverydock: ", 20s);
  EXPECT_EQ(line, std::string("Liverydock: not listening: port 45163 is taken (another game running?), ") +
                      port_taken_error);

  second.send("liverydock_presets");
  // Exporting needs no listening port, so the command must work although the plugin could not open
  // one.
  EXPECT_EQ(second.next_line(Stream::output, "Liverydock: ", 10s), written_line);
  EXPECT_FALSE(read_file(scratch_ / "second-data" / "liverydock" / "presets.json").empty());
  // The first host still serves.
  EXPECT_EQ(http_call("GET", "/status").status, 200);
}

TEST_F(HostTest, UnloadIsPromptWhenIdle) {
  auto host = start_listening_host();
  ASSERT_TRUE(host);
  const auto start = std::chrono::steady_clock::now();
  host->send("plugin unload");
  ASSERT_TRUE(host->next_line(Stream::error, "unloaded the plugin", 10s));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  // http_call gives status 0 when there was no response at all, which is what a closed port leads
  // to.
  EXPECT_EQ(http_call("GET", "/status").status, 0) << "nothing listens after unload";
  host->send("liverydock_presets");
  // The host still knows the name of the plugin's command after the unload and says how to get it
  // back, where an unknown word would get the "unknown command" answer.
  EXPECT_EQ(host->next_line(Stream::error, "liverydock_presets", 10s),
            "liverydock-host: liverydock_presets: the plugin is not loaded (plugin load loads it)");
  host->send("plugin load");
  EXPECT_EQ(host->next_line(Stream::output, "Liverydock: ", 10s), ready_line);
}

TEST_F(HostTest, UnloadAnswersAWaitingRequestAtOnceAndItsTaskNeverRuns) {
  // Once the unload froze the game thread for 5 s: it joined a worker that waited for that thread.
  struct Case {
    const char* name;
    const char* method;
    const char* path;
    const char* body;
  };
  const Case cases[] = {
      {"presets", "GET", "/presets", ""},
      {"import", "POST", "/import", import_text},
  };
  // Run once for a request that only reads and once for one that changes the game. Each round has
  // its own host, which is destroyed before the next round waits for the port.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto host = start_listening_host();
    ASSERT_TRUE(host);
    const nlohmann::json before = saved_game(*host);
    // The game thread holds its tasks: the request's task stays queued, and the unload runs on the
    // game thread ahead of it.
    host->send("sim hold on");
    ASSERT_TRUE(host->next_line(Stream::error, "sim hold on", 10s));
    HttpReply reply;
    // The request blocks until it is answered, so it needs its own thread. That thread writes
    // reply without a lock, which is sound only because reply is first read after join.
    std::thread client([&reply, &c] { reply = http_call(c.method, c.path, c.body); });
    // The request now waits for its queued task.
    const bool queued = host->next_line(Stream::error, "sim hold: 1 task(s) waiting", 10s).has_value();
    // The clock starts once the task is known to be queued, so the time measured is that of the
    // unload and not of the request's arrival.
    const auto start = std::chrono::steady_clock::now();
    host->send("plugin unload");
    const bool unloaded = host->next_line(Stream::error, "unloaded the plugin", 15s).has_value();
    const auto waited = std::chrono::steady_clock::now() - start;
    client.join();
    EXPECT_TRUE(queued);
    EXPECT_TRUE(unloaded);
    // Far below the 5 s the game limit allows by default, so an unload that waited for the request
    // to time out would fail.
    EXPECT_LT(waited, 500ms);
    // The client must get a real answer, not a dropped connection: status 0 would mean the unload
    // cut it off.
    EXPECT_EQ(reply.status, 503) << host->all(Stream::error);
    EXPECT_EQ(reply.body, no_answer_body);
    // The unload drained the queue: the withdrawn task ran and changed nothing.
    EXPECT_EQ(saved_game(*host), before);
  }
}

TEST_F(HostTest, ReloadServesAgain) {
  auto host = start_listening_host();
  ASSERT_TRUE(host);
  host->send("plugin reload");
  EXPECT_TRUE(host->next_line(Stream::error, "unloaded the plugin", 10s));
  // The ready line from the first load was already found, and next_line finds a line once, so this
  // one must come from the second load.
  EXPECT_EQ(host->next_line(Stream::output, "Liverydock: ", 10s), ready_line);
  EXPECT_EQ(http_call("GET", "/status").status, 200);
  host->send("liverydock_presets");
  EXPECT_EQ(host->next_line(Stream::output, "Liverydock: ", 10s), written_line);
}

// liverydock_status counts each kind of refusal once, logs nothing per request, and a new load counts
// from zero.
TEST_F(HostTest, StatusCommandCountsRefusalsSinceLoad) {
  auto host = start_listening_host();
  ASSERT_TRUE(host);
  const std::string origin = "Origin: http://localhost:8080\r\n";
  const std::string host_line = "Host: 127.0.0.1:45163\r\n";
  struct Case {
    const char* name;
    std::string request;
    std::string answer;  // what the reply holds; "" for no reply at all
  };
  // Each entry breaks one rule and keeps the others, so it must raise exactly one counter. The
  // last one lacks the blank line that ends the headers: the request never becomes complete, and
  // the plugin closes the connection without a reply.
  const Case cases[] = {
      {"bad host", "GET /status HTTP/1.1\r\nHost: rebound.test:45163\r\n" + origin + "\r\n",
       R"({"error":"host"})"},
      {"bad origin", "GET /status HTTP/1.1\r\n" + host_line + "Origin: https://evil.test\r\n\r\n",
       R"({"error":"origin"})"},
      {"too large",
       "POST /import HTTP/1.1\r\n" + host_line + origin + "Content-Length: 70000\r\n\r\n" +
           std::string(70000, 'x'),
       R"({"error":"too large"})"},
      {"timed out", "GET /status HTTP/1.1\r\n" + host_line, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sent as raw text because http_call always uses the proper Host and Origin and could not
    // produce these requests.
    const std::optional<std::string> reply = test_platform::http_exchange(45163, c.request);
    ASSERT_TRUE(reply);
    // An exchange that took place but brought no bytes is an empty string. A missing value, caught
    // by the ASSERT above, means that the exchange itself failed.
    if (c.answer.empty()) {
      EXPECT_EQ(*reply, "");
    } else {
      EXPECT_NE(reply->find(c.answer), std::string::npos) << *reply;
    }
  }
  EXPECT_EQ(http_call("GET", "/status").status, 200);  // answered, not refused

  const std::string counts_line = "Liverydock: listening; port 45163; site " LIVERYDOCK_SITE_HOST
                                  "; version " LIVERYDOCK_PROJECT_VERSION "; refused since load: ";
  host->send("liverydock_status");
  // One for each of the four requests above, and still one each although a good request followed
  // them.
  EXPECT_EQ(host->next_line(Stream::output, "Liverydock: ", 10s),
            counts_line + "host 1, origin 1, too large 1, timed out 1, let go 0");
  // The ready line and the status line: no line for any request.
  const std::string output = host->all(Stream::output);
  // Counts line ends on standard output: one for the ready line and one for the status line make
  // 2. Any line written for one of the five requests would raise the number.
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 2) << output;

  host->send("plugin reload liverydock");
  ASSERT_EQ(host->next_line(Stream::output, "Liverydock: ", 10s), ready_line);
  host->send("liverydock_status");
  EXPECT_EQ(host->next_line(Stream::output, "Liverydock: ", 10s),
            counts_line + "host 0, origin 0, too large 0, timed out 0, let go 0");
}

TEST_F(HostTest, ConsoleCommandReportsADataFolderItCannotWriteTo) {
  fs::create_directories(data_folder());
  // An ordinary file stands where the plugin needs a folder. That blocks writing for every user,
  // while a permission bit would not stop an administrator. The temporary stream closes at the end
  // of this statement, before the host starts.
  std::ofstream(data_folder() / "liverydock") << "a file in the way";
  HostProcess host(arguments(data_folder()));
  // Any first line will do, ready or not listening, because this test uses only the console. It
  // has to be taken here so that the wait below finds the command's answer.
  ASSERT_TRUE(host.next_line(Stream::output, "Liverydock: ", 20s));
  host.send("liverydock_presets");
  const std::optional<std::string> line = host.next_line(Stream::output, "Liverydock: ", 10s);
  ASSERT_TRUE(line);
  // Only the start is compared; the reason after the colon depends on the platform.
  EXPECT_EQ(
      line->rfind("Liverydock: couldn't write liverydock\\presets.json in BakkesMod's data folder: ", 0), 0u)
      << *line;
}

TEST_F(HostTest, AThrowingConsoleCommandIsReportedOnOneLineAndTheHostGoesOn) {
  // Once an exception out of a console command's callback ended the host.
  HostProcess host({"--plugin", test_platform::native_path(LIVERYDOCK_THROWING_PLUGIN), "--garage",
                    fixture("host_garage.json"), "--data",
                    test_platform::native_path(data_folder().string())});
  ASSERT_TRUE(host.next_line(Stream::output, "Throwing plugin: loaded", 20s)) << host.all(Stream::error);
  host.send("throw_error");
  // next_line returns single lines, so the text matches only if both parts of the message stand on
  // one line.
  EXPECT_TRUE(host.next_line(Stream::error, "throw_error failed: first line second line", 10s))
      << host.all(Stream::error);
  host.send("throw_int");
  EXPECT_TRUE(
      host.next_line(Stream::error, "throw_int failed: an exception that is not a std::exception", 10s))
      << host.all(Stream::error);
  host.send("quit");
  // The host must still take commands and leave normally after both failures.
  EXPECT_EQ(host.wait_for_exit(10s), 0);
}

TEST_F(HostTest, DefaultGarageIsTheBuiltInSample) {
  HostProcess host({"--data", test_platform::native_path(data_folder().string())});
  ASSERT_TRUE(host.next_line(Stream::error, "built-in sample", 20s)) << host.all(Stream::error);
  const nlohmann::json game = saved_game(host);
  const nlohmann::json sample = nlohmann::json::parse(
      read_file(test_platform::native_path(std::string(LIVERYDOCK_SOURCE_DIR) + "/examples/garage.json")),
      nullptr, false);
  ASSERT_TRUE(game.is_object());
  ASSERT_TRUE(sample.is_object());
  // Only these two parts are compared, because a saved game also holds state of the running host,
  // such as paint_block_moved.
  EXPECT_EQ(game["presets"], sample["presets"]);
  EXPECT_EQ(game["owned"], sample["owned"]);
}

// A player's presets.json, opened as the garage: the host says what it assumed and serves the same
// bytes; the garage `sim save` writes of it serves them again. A damaged copy is refused at start.
TEST_F(HostTest, PlayersPresetsFileOpensAsTheGarageAndServesTheSameBytes) {
  fs::path players_file;
  std::string document;
  {
    auto player = start_listening_host();
    ASSERT_TRUE(player);
    player->send("liverydock_presets");
    ASSERT_EQ(player->next_line(Stream::output, "Liverydock: ", 10s), written_line);
    players_file = scratch_ / "presets.json";
    // Copied out of the data folder, which the later hosts share and may write to.
    fs::copy_file(data_folder() / "liverydock" / "presets.json", players_file);
    document = read_file(players_file);
    player->send("quit");
    EXPECT_EQ(player->wait_for_exit(15s), 0);
  }
  ASSERT_EQ(document.rfind(R"({"presets":[{"name":"Night run",)", 0), 0u) << document;

  const fs::path saved = scratch_ / "saved.json";
  {
    // This --garage comes after the one arguments() puts in, and the later one counts.
    auto developer = start_listening_host({"--garage", test_platform::native_path(players_file.string())});
    ASSERT_TRUE(developer);
    EXPECT_TRUE(developer->next_line(
        Stream::error, "presets.json: a presets document of 2 preset(s), played as a garage", 10s))
        << developer->all(Stream::error);
    const HttpReply reply = http_call("GET", "/presets");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, document);
    developer->send("sim save " + test_platform::native_path(saved.string()));
    EXPECT_TRUE(developer->next_line(Stream::error, "saved the game", 10s)) << developer->all(Stream::error);
    developer->send("quit");
    EXPECT_EQ(developer->wait_for_exit(15s), 0);
  }
  {
    // Closes the circle: what the first host exported went through loading, saving and loading
    // again, and must still come out as the same bytes.
    auto again = start_listening_host({"--garage", test_platform::native_path(saved.string())});
    ASSERT_TRUE(again);
    EXPECT_EQ(http_call("GET", "/presets").body, document);
    again->send("quit");
    EXPECT_EQ(again->wait_for_exit(15s), 0);
  }

  const fs::path damaged = scratch_ / "damaged.json";
  // Cuts the document before its first paint_raw, which belongs to the first team of the first
  // preset, and closes it with a value of 2 digits and a null second team. The text stays valid
  // JSON, so the refusal must come from the check of the value.
  std::ofstream(damaged, std::ios::binary)
      << document.substr(0, document.find("\"paint_raw\"")) << "\"paint_raw\":\"00\"},null]}]}";
  const HostRun run = run_host_to_end({"--garage", test_platform::native_path(damaged.string()), "--data",
                                       test_platform::native_path(data_folder().string())});
  EXPECT_EQ(run.exit_code, 1);
  // Compared whole, so nothing else may be printed. The 96 digits are two for each of the 48 bytes
  // from 144 to 191.
  EXPECT_EQ(run.error, "liverydock-host: " + test_platform::native_path(damaged.string()) +
                           ": presets[0].teams[0].paint_raw: expected 96 hexadecimal digits\n");
}

// Each console mistake gets one line on standard error that says what to do; help lists every command,
// the plugin's with its own description, or says that the plugin is not loaded.
TEST_F(HostTest, ConsoleAnswersMistakesAndHelp) {
  // Started without waiting for the port: this test needs only the console, so it works even if
  // another program is listening.
  HostProcess host(arguments(data_folder()));
  // Passes over the messages of the start, so that the first "liverydock-host: " line found below
  // is already the answer to a command.
  ASSERT_TRUE(host.next_line(Stream::error, "game running", 20s)) << host.all(Stream::error);
  struct Case {
    const char* command;
    std::string says;
  };
  const Case cases[] = {
      {"sim",
       "liverydock-host: usage: sim inventory|presets|drop|hold on|off, sim paint-block moved|sound, sim "
       "stall "
       "MS, sim save FILE"},
      {"sim bogus on",
       "liverydock-host: unknown command: sim bogus (usage: sim inventory|presets|drop|hold on|off, sim "
       "paint-block moved|sound, sim stall MS, sim save FILE)"},
      {"sim hold soon", "liverydock-host: usage: sim hold on|off"},
      {"sim paint-block sideways", "liverydock-host: usage: sim paint-block moved|sound"},
      {"sim stall soon", "liverydock-host: usage: sim stall MS (a whole number of milliseconds)"},
      {"plugin", "liverydock-host: usage: plugin load|unload|reload [liverydock]"},
      {"plugin load liverydock extra", "liverydock-host: usage: plugin load|unload|reload [liverydock]"},
      // The form players type in the game names the plugin, in any letter case; another name is refused.
      {"plugin load Liverydock", "liverydock-host: plugin load: a plugin is loaded already"},
      {"plugin reload other",
       "liverydock-host: plugin reload: no plugin named other (this host loads liverydock)"},
      {"no_such_command", "liverydock-host: unknown command: no_such_command (help lists the commands)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    host.send(c.command);
    // Takes the next line with the prefix, whatever it says. A mistake that got two answers would
    // hand its second one to the following case and fail there.
    EXPECT_EQ(host.next_line(Stream::error, "liverydock-host: ", 10s), c.says);
  }

  // Listed in the order help must print them, since each search goes on after the previous match.
  // The blank at the end of the command entries makes sure that the whole syntax is matched and
  // not the start of a longer one.
  const char* const help_lines[] = {
      "liverydock-host: commands, one per line:",
      "  help ",
      "  plugin load|unload|reload ",
      "  sim inventory on|off ",
      "  sim presets on|off ",
      "  sim stall MS ",
      "  sim drop on|off ",
      "  sim hold on|off ",
      "  sim paint-block moved|sound ",
      "  sim save FILE ",
      "  quit ",
  };
  host.send("help");
  for (const char* line : help_lines) EXPECT_TRUE(host.next_line(Stream::error, line, 10s)) << line;
  EXPECT_EQ(host.next_line(Stream::error, "liverydock_presets", 10s),
            "  liverydock_presets        Writes your presets, as the site reads them, to "
            "liverydock\\presets.json in "
            "BakkesMod's data folder");

  host.send("plugin unload");
  ASSERT_TRUE(host.next_line(Stream::error, "unloaded the plugin", 10s));
  host.send("help");
  // The search goes on after the first help text, so this finds the line from the second one.
  EXPECT_EQ(host.next_line(Stream::error, "liverydock_presets", 10s),
            "  liverydock_presets        (the plugin is not loaded)");
}

TEST_F(HostTest, CommandLineMistakesEndWithOneLineAndAnErrorCode) {
  // A folder with the name of a garage file: it exists, so opening or reading it has to be what
  // fails.
  fs::create_directories(scratch_ / "folder.json");
  // Gives the position the case below expects: in the second line two blanks, the quoted key of 9
  // characters, a colon, a blank and the bracket fill columns 1 to 14, so the comma is at column
  // 15.
  std::ofstream(scratch_ / "not-json.json", std::ios::binary) << "{\n  \"presets\": [,]\n}\n";
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string says;
  };
  const Case cases[] = {
      {"missing plugin",
       {"--plugin", test_platform::native_path((scratch_ / "none.so").string())},
       "no plugin library at"},
      {"library without entry points",
       {"--plugin", test_platform::native_path(LIVERYDOCK_SDK_LIBRARY)},
       "is not a plugin"},
      {"plugin built for another API build version",
       {"--plugin", test_platform::native_path(LIVERYDOCK_API94_PLUGIN)},
       "was built for API build version 94, this host loads 95"},
      {"bad garage", {"--garage", fixture("host_bad_garage.json")}, "owned[0].instance"},
      {"garage key with a line break",
       {"--garage", fixture("host_line_break_key_garage.json")},
       R"(note\nsecond line: unknown key)"},
      {"unknown option", {"--port", "1"}, "unknown option --port"},
      {"bad tick", {"--tick-ms", "0"}, "--tick-ms"},
      // A test may shorten the plugin's game limit, never lengthen it.
      {"game limit past the game's", {"--game-limit-ms", "5001"}, "--game-limit-ms wants a whole number"},
      {"positional argument",
       {"garage.json"},
       "liverydock-host: unexpected argument garage.json (the host takes only options"},
      {"missing garage",
       {"--garage", test_platform::native_path((scratch_ / "none.json").string())},
       "none.json: cannot read the file: No such file or directory"},
      {"garage is a folder",
       {"--garage", test_platform::native_path((scratch_ / "folder.json").string())},
       "folder.json: cannot read the file: Is a directory"},
      {"garage is not JSON",
       {"--garage", test_platform::native_path((scratch_ / "not-json.json").string())},
       "not-json.json: not valid JSON at line 2, column 15: syntax error while parsing value - unexpected "
       "','"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> arguments = c.arguments;
    // Added to every case so that no run, even one that got further than it should, writes to the
    // default data folder.
    arguments.insert(arguments.end(), {"--data", test_platform::native_path((scratch_ / "data").string())});
    const HostRun run = run_host_to_end(arguments);
    // Without an exit code the host was still running at the limit. It must be checked before the
    // next line reads the value.
    ASSERT_TRUE(run.exit_code);
    EXPECT_NE(*run.exit_code, 0);
    EXPECT_EQ(run.output, "");
    // Exactly one line, also for the garage key that holds a line break. That case expects a
    // backslash and an n as two characters in the message.
    EXPECT_EQ(std::count(run.error.begin(), run.error.end(), '\n'), 1) << run.error;
    EXPECT_EQ(run.error.rfind("liverydock-host: ", 0), 0u) << run.error;
    EXPECT_NE(run.error.find(c.says), std::string::npos) << run.error;
  }

  const HostRun version = run_host_to_end({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.output, "liverydock-host " LIVERYDOCK_PROJECT_VERSION "\n");

  const HostRun help = run_host_to_end({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  // Checks the first line of the usage text only, so options can be described further down without
  // touching this test.
  EXPECT_EQ(help.output.rfind(
                "usage: liverydock-host [--plugin FILE] [--garage FILE] [--data DIR] [--tick-ms N]", 0),
            0u)
      << help.output;
  // Help that was asked for is output, not an error, so standard error stays empty.
  EXPECT_EQ(help.error, "");
}

}  // namespace
