// The headless game against mergecase-server over real HTTP on loopback:
// the time arrives, a board change is uploaded about five seconds of game
// time later, and a second data folder with the same device identifier and
// less experience is offered the restore; refusing it uploads the local
// state a tenth of a second later.
//
// Game time advances only through `wait`; replies arrive in real time, so
// the test polls with short real pauses, bounded by a deadline.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/text_util.h"
#include "server/http_client.h"
#include "tests/scenarios/child_process.h"
#include "tests/scenarios/scenario_support.h"

namespace mc::testing {
namespace {

using namespace std::chrono_literals;

struct Server {
  std::unique_ptr<ChildProcess> proc;
  int port = 0;
};

Server StartServer(const std::string& dir) {
  {
    std::ofstream cfg(dir + "/config.txt");
    cfg << "CheckCloudSave=true\n";
  }
  Server s;
  s.proc = std::make_unique<ChildProcess>(
      std::vector<std::string>{MC_SERVER_BIN, "--listen", "127.0.0.1:0", "--db", dir + "/saves.db",
                               "--config", dir + "/config.txt"},
      dir + "/server.log");
  auto line = s.proc->ReadLine(10000);
  if (line && text::StartsWith(*line, "listening on ")) {
    auto colon = line->rfind(':');
    s.port = text::ParseInt(line->substr(colon + 1)).value_or(0);
  }
  return s;
}

std::unique_ptr<ChildProcess> StartGame(const std::string& dataDir, int port) {
  return std::make_unique<ChildProcess>(
      std::vector<std::string>{MC_GAME_BIN, "--headless", "--data-dir", dataDir, "--server",
                               "http://127.0.0.1:" + std::to_string(port) + "/vesperin/",
                               "--skip-tutorial", "--seed", "7"},
      dataDir + "/game.log");
}

// Advances the game a little at a time until `done` holds or the real-time
// deadline passes.
template <typename Pred>
bool PollGame(ChildProcess& game, Pred done, std::chrono::milliseconds limit = 15000ms) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    if (game.Ask("wait 0.05") != "ok") return false;
    std::this_thread::sleep_for(5ms);
  }
  return done();
}

std::string CloudCopy(int port, const std::string& id) {
  server::HttpClient http("127.0.0.1", port, 5000);
  auto r = http.Get("/vesperin/getScore.php?name=" + id);
  return r && r->status == 200 ? r->body : std::string("<no reply>");
}

nlohmann::json Tree(ChildProcess& game) {
  auto t = game.Ask("tree", 20000);
  if (!t) return nlohmann::json::array();
  auto j = nlohmann::json::parse(*t, nullptr, false);
  return j.is_discarded() ? nlohmann::json::array() : j;
}

// The loading overlay covers the screen and takes the taps until it has faded.
bool LoadingGone(ChildProcess& game) {
  return text::StartsWith(game.Ask("tree Loading").value_or(""), "{\"name\":\"Loading\",\"shown\":false");
}

TEST(CloudSaveOverHttp, UploadsAfterFiveSecondsAndOffersTheRestoreToALessAdvancedCopy) {
  std::string root = FreshDir("cloud");
  Server server = StartServer(root);
  ASSERT_GT(server.port, 0) << ReadFile(root + "/server.log");

  // --- device A: the first copy of the game ---
  std::string a = root + "/a";
  std::filesystem::create_directories(a);
  auto game = StartGame(a, server.port);
  // Straight to the board: the story's opening counts as seen.
  ASSERT_EQ(game->Ask("set chapter00_start 1"), "ok");
  // A real server answers in real time, however fast the game's frames run:
  // settling waits for its answers (the time, the configuration, the copy).
  EXPECT_EQ(game->Ask("settle 20", 30000), "ok");
  EXPECT_FALSE(game->Ask("get GameStart").value_or("").empty()) << "settled before the server time arrived";
  ASSERT_TRUE(PollGame(*game, [&] { return !game->Ask("get GameStart").value_or("").empty(); }))
      << "the server time never arrived\n" << ReadFile(a + "/game.log");
  std::string id = ReadFile(a + "/device_id");
  while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
  ASSERT_FALSE(id.empty());

  // The board screen is up once the first game scene has loaded, and takes
  // taps once the loading overlay has faded.
  ASSERT_TRUE(PollGame(*game, [&] {
    return game->Ask("tree GameField/Board/Field/31").value_or("error").rfind("{", 0) == 0 &&
           LoadingGone(*game);
  }));
  // A board change: select the starting generator, then use it (before
  // the experience below brings a level-up window over the board).
  ASSERT_EQ(game->Ask("tap GameField/Board/Field/31"), "ok");
  ASSERT_EQ(game->Ask("tap GameField/Board/Field/31"), "ok");
  ASSERT_EQ(game->Ask("set Exp 10"), "ok");
  ASSERT_EQ(game->Ask("wait 4.5"), "ok");
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(CloudCopy(server.port, id).find("Exp=!10"), std::string::npos)
      << "uploaded before five seconds of game time";
  ASSERT_EQ(game->Ask("wait 0.6"), "ok");
  EXPECT_TRUE(PollGame(*game, [&] {
    return CloudCopy(server.port, id).find("Exp=!10") != std::string::npos;
  })) << CloudCopy(server.port, id);
  std::string uploaded = CloudCopy(server.port, id);
  EXPECT_TRUE(text::StartsWith(uploaded, "2.0\n"));
  EXPECT_NE(uploaded.find("\nBoard="), std::string::npos);
  EXPECT_EQ(game->Ask("quit"), "ok");
  EXPECT_EQ(game->Wait(), 0);

  // --- device B: same identifier, a fresh store with less experience ---
  std::string b = root + "/b";
  std::filesystem::create_directories(b);
  std::filesystem::copy_file(a + "/device_id", b + "/device_id");
  auto second = StartGame(b, server.port);
  ASSERT_EQ(second->Ask("set chapter00_start 1"), "ok");
  std::string header = EnglishText("cloudsaveheader");
  ASSERT_TRUE(PollGame(*second, [&] {
    return ShowsText(Tree(*second), header) && LoadingGone(*second);
  }, 20000ms)) << "no restore offered\n" << ReadFile(b + "/game.log");
  EXPECT_TRUE(ShowsText(Tree(*second), EnglishText("cloudsave")));
  auto cancel = FindShownPath(Tree(*second), "cancel", "MessageBox");
  ASSERT_TRUE(cancel);
  ASSERT_EQ(second->Ask("tap " + *cancel), "ok");
  // Refusing uploads the local state 0.1 s later: the copy loses Exp 10.
  EXPECT_TRUE(PollGame(*second, [&] {
    std::string c = CloudCopy(server.port, id);
    return text::StartsWith(c, "2.0") && c.find("Exp=!10") == std::string::npos;
  })) << CloudCopy(server.port, id);
  EXPECT_EQ(second->Ask("quit"), "ok");
  EXPECT_EQ(second->Wait(), 0);
  server.proc->Kill(SIGTERM);
  EXPECT_EQ(server.proc->Wait(), 0);

  // Both sessions play again with the server gone: every reply they used
  // (the time, the configuration, the copy, the uploads) is in their replays.
  for (const std::string& device : {a, b}) {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(device + "/replays")) files.push_back(e.path().string());
    ASSERT_EQ(files.size(), 1u);
    ChildProcess replay({MC_GAME_BIN, "--replay", files[0]}, device + "/replay.log");
    std::string out;
    while (auto line = replay.ReadLine(60000)) out += *line + "\n";
    EXPECT_EQ(replay.Wait(30000), 0) << out;
    EXPECT_NE(out.find("replay: the final store matches the recording"), std::string::npos) << out;
    EXPECT_NE(out.find("replay: the final scene tree matches the recording"), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace mc::testing
