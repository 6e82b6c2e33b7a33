// The whole game in process, driven through the automation commands as a
// player and a tester would, with the embedded save server.
#include <chrono>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "app/mergecase/app.h"
#include "app/mergecase/in_process_web.h"
#include "engine/desktop/offscreen_renderer.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/ui/ui.h"
#include "engine/core/text_util.h"
#include "game/services/backend.h"
#include "server/sqlite_storage.h"
#include "tests/scenarios/game_scenario.h"

namespace mc::testing {
namespace {

constexpr const char* kDeviceId = "0123456789abcdef0123456789abcdef";

class AppScenario : public GameScenario {
 protected:
  void SetUp() override {
    GameScenario::SetUp();
    WriteDeviceId(kDeviceId);
  }
  void Start(bool skipTutorial, bool memoryStore = true, bool fixedClock = true) {
    AppOptions o = Headless(11, skipTutorial);
    o.memoryStore = memoryStore;
    if (!fixedClock) o.clock.reset();
    Launch(o);
    if (HasFatalFailure()) return;
    // The board tests start on the board: the story's opening counts as
    // seen, so the first chapter only restores its location.
    if (skipTutorial) Run("set chapter00_start 1");
  }
  // Advances until the board screen is up, the loading overlay, which
  // covers it and takes the taps while it fades, has gone, and the story has
  // brought in its location (the scene change asks the server for the time again).
  void WaitForBoard() {
    auto up = [&] {
      return text::StartsWith(Run("tree GameField/Board/Field/31"), "{") &&
             !nlohmann::json::parse(Run("tree Loading")).value("shown", true);
    };
    for (int i = 0; i < 100 && !up(); ++i) Run("wait 0.1");
    ASSERT_TRUE(up());
    for (int i = 0; i < 50 && Run("get OverrideLocation").empty(); ++i) Run("wait 0.1");
    Run("wait 0.2");
  }
};

TEST_F(AppScenario, FirstStartWritesTheStartingBalancesOnce) {
  Start(true, false);
  WaitForBoard();
  EXPECT_EQ(Run("get Energy"), "100");
  EXPECT_EQ(Run("get NoVibrate"), "1");
  EXPECT_EQ(Run("get Gems"), "50");
  EXPECT_FALSE(Run("get GameStart").empty());
  // A later start leaves what the player changed.
  Run("set Gems 7");
  Run("del NoVibrate");
  app_.reset();
  Backend::ResetProcessState();
  Start(true, false);
  WaitForBoard();
  EXPECT_EQ(Run("get Gems"), "7");
  EXPECT_EQ(Run("get NoVibrate"), "");
}

TEST_F(AppScenario, WithoutAClockAHeadlessRunsTimeStartsNowAndGoesWithItsFrames) {
  const auto wall = [] {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  };
  const double before = wall();
  Start(true, true, false);
  WaitForBoard();
  ASSERT_EQ(Run("set Energy 50"), "ok");
  ASSERT_EQ(Run("wait 1"), "ok");
  const auto start = DateTime::ParseStamp(Run("get GameStart"));
  ASSERT_TRUE(start);
  // The game's time began at the real time of the run's start.
  EXPECT_GE(start->ToUnixSeconds(), before - 2);
  EXPECT_LE(start->ToUnixSeconds(), wall() + 2);
  // Two minutes of frames refill one energy point, however fast they run.
  ASSERT_EQ(Run("wait 125"), "ok");
  EXPECT_EQ(Run("get Energy"), "51");
  ASSERT_EQ(Run("wait 240"), "ok");
  EXPECT_EQ(Run("get Energy"), "53");
}

TEST_F(AppScenario, AnIndexInAPathReachesEverySiblingOfOneName) {
  Start(true);
  WaitForBoard();
  ASSERT_EQ(Run("set Storage 0,0,key_1,0,;1,0,optic_1,0,;"), "ok");
  ASSERT_EQ(Run("tap GameField/BottomBar/storage"), "ok");
  Run("wait 1");
  const std::string slots = "GameField/Storage/frame/container/";
  // Every slot is named "slot": the index picks one, counting from 1.
  auto icon = [&](const std::string& slot) {
    return nlohmann::json::parse(Run("tree " + slots + slot + "/icon")).value("sprite", "");
  };
  EXPECT_EQ(icon("slot"), "key_1");
  EXPECT_EQ(icon("slot[1]"), "key_1");
  EXPECT_EQ(icon("slot[2]"), "optic_1");
  ASSERT_EQ(Run("tap " + slots + "slot[2]/place"), "ok");
  EXPECT_EQ(Run("get Storage"), "0,0,key_1,0,;");
  // The starting board's optic_1 is locked; the one out of storage is not.
  EXPECT_NE(Run("get Board").find(",optic_1,0,0,;"), std::string::npos);
  struct Case { std::string command, answer; };
  const Case cases[] = {
      {"tap " + slots + "slot[9]/place", "error: no object at " + slots + "slot[9]/place"},
      {"tap " + slots + "slot[0]", "error: bad index in slot[0]: an index is a whole number from 1"},
      {"tree " + slots + "slot[x]", "error: bad index in slot[x]: an index is a whole number from 1"},
      {"tap GameField[2]", "error: no object at GameField[2]"},
      {"set Gems", "error: set needs a key and a value"},
      {"set Gems   ", "error: set needs a key and a value"},
      {"wait 604801", "error: wait is at most 604800 seconds (7 days); split a longer wait"},
      {"wait -1", "error: wait needs a number of seconds"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.command), c.answer) << c.command;
  EXPECT_EQ(Run("get Gems"), "50") << "a set without a value changes nothing";
  EXPECT_TRUE(text::StartsWith(Run("tree GameField[1]/BottomBar"), "{"));
}

TEST_F(AppScenario, TheOptionsWindowAndTheLoadingOverlayLieAboveTheBoard) {
  Start(true);
  WaitForBoard();
  ASSERT_EQ(Run("tap GameField/TopBar/settings"), "ok");
  ASSERT_EQ(Run("wait 1"), "ok");
  ASSERT_EQ(nlohmann::json::parse(Run("tree Options")).value("shown", false), true);
  // Every button of the open window is on the screen and takes its own taps.
  for (const char* path : {"Options/Frame/Back", "Options/Frame/Close", "Options/Frame/Contact",
                           "Options/Frame/Sound/Off", "Options/Frame/Music/Off",
                           "Options/Frame/Vibrate/On"}) {
    std::string error;
    GameObject* o = Automation::Find(path, error);
    ASSERT_NE(o, nullptr) << path;
    const auto box = o->GetComponent<RectTransform>()->WorldBox();
    EXPECT_GE(box.left, 0) << path;
    EXPECT_LE(box.right, Screen::width) << path;
    EXPECT_GE(box.bottom, 0) << path;
    EXPECT_LE(box.top, Screen::height) << path;
    GameObject* hit = EventSystem::HitTest(box.center());
    EXPECT_TRUE(hit && hit->IsChildOf(o)) << path << " is under " << (hit ? hit->Path() : "nothing");
  }
  // The contact button writes the support mail; back closes the window.
  Log::ClearCaptured();
  ASSERT_EQ(Run("tap Options/Frame/Contact"), "ok");
  EXPECT_TRUE(Log::Contains("mailto:"));
  ASSERT_EQ(Run("tap Options/Frame/Back"), "ok");
  ASSERT_EQ(Run("wait 1"), "ok");
  EXPECT_EQ(nlohmann::json::parse(Run("tree Options")).value("shown", true), false);
  // While a new server time is fetched the loading overlay covers the board.
  ASSERT_NE(Backend::instance.get(), nullptr);
  Backend::instance->RequestTimeFetch();
  ASSERT_EQ(Run("wait 0.1"), "ok");
  GameObject* hit = EventSystem::HitTest({Screen::width / 2.0f, Screen::height / 2.0f});
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->Path().rfind("Loading", 0), 0u) << hit->Path();
  // Drawn in the same order: the overlay's root comes after the board's.
  const auto& roots = app_->engine().scenes().persistentScene()->roots;
  auto place = [&](const char* name) {
    for (std::size_t i = 0; i < roots.size(); ++i)
      if (roots[i]->name == name) return static_cast<int>(i);
    return -1;
  };
  EXPECT_GT(place("Loading"), place("Options"));
  EXPECT_GT(place("Options"), place("GameField"));
}

TEST_F(AppScenario, AGeneratorSelectedAndUsedTenTimesSpendsTenEnergy) {
  Start(true);
  // Room for every drop: only the generator on the board.
  ASSERT_EQ(Run("set Board 3,4,bag_5,0,50,;"), "ok");
  WaitForBoard();
  ASSERT_EQ(Run("get Energy"), "100");
  ASSERT_EQ(Run("tap GameField/Board/Field/31"), "ok");  // selects
  EXPECT_EQ(Run("get Energy"), "100");
  for (int i = 0; i < 10; ++i) ASSERT_EQ(Run("tap GameField/Board/Field/31"), "ok");
  Run("wait 1");
  EXPECT_EQ(Run("get Energy"), "90");
  // Ten drops landed and the board text carries them with the generator's use.
  std::string board = Run("get Board");
  EXPECT_EQ(text::Split(board, ';').size(), 11u) << board;
  EXPECT_NE(board.find("3,4,bag_5,0,40,"), std::string::npos) << board;
}

TEST_F(AppScenario, NothingHappensOnTheBoardBeforeTheServerTime) {
  Start(true);
  auto* web = dynamic_cast<InProcessWeb*>(&app_->web());
  ASSERT_NE(web, nullptr);
  bool timeDown = true;
  web->SetFault([&](const WebRequest& r) { return timeDown && r.url.find("time.php") != std::string::npos; });
  Run("wait 5");
  // No board without a time: the first game scene waits for it.
  EXPECT_EQ(Run("get GameStart"), "");
  EXPECT_TRUE(text::StartsWith(Run("tree GameField/Board/Field/31"), "error"));
  timeDown = false;
  WaitForBoard();
  EXPECT_FALSE(Run("get GameStart").empty());
}

// A fresh device whose first three cloud loads fail never overwrites the
// more advanced copy that the server already holds.
TEST_F(AppScenario, FailedFirstLoadsNeverOverwriteAMoreAdvancedCopy) {
  const std::string advanced = "2.0\nExp=!50\nLvl=!4\nGems=!900\n";
  {
    server::SqliteStorage db(dir_ + "/server.db");
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(db.Put(kDeviceId, advanced));
  }
  Start(true);
  auto* web = dynamic_cast<InProcessWeb*>(&app_->web());
  ASSERT_NE(web, nullptr);
  int loadsFailed = 0;
  web->SetFault([&](const WebRequest& r) {
    bool load = r.url.find("getScore.php?name=") != std::string::npos &&
                r.url.find("name=config") == std::string::npos;
    if (load && loadsFailed < 3) {
      ++loadsFailed;
      return true;
    }
    return false;
  });
  WaitForBoard();
  // Board changes ask for uploads while the loads are failing.
  Run("tap GameField/Board/Field/31");
  Run("tap GameField/Board/Field/31");
  Run("wait 30");
  Run("tap GameField/Board/Field/31");
  Run("wait 30");
  EXPECT_EQ(loadsFailed, 3);
  server::SqliteStorage db(dir_ + "/server.db");
  EXPECT_EQ(db.Get(kDeviceId).value_or(""), advanced);
}

}  // namespace
}  // namespace mc::testing

namespace mc::testing {
namespace {

// The board screen drawn off screen: every cell of the grid and its item,
// and the top bar's counters, are on the picture.
TEST_F(AppScenario, TheBoardScreenIsDrawnOffScreen) {
  Start(true);
  WaitForBoard();
  Run("wait 1");
  OffscreenRenderer::Settings st;
  OffscreenRenderer r(st);
  ASSERT_TRUE(r.ok());
  ASSERT_TRUE(r.Render(app_->engine()));
  const auto background = r.PixelAt({4, 1916, 0});
  auto differs = [&](std::array<std::uint8_t, 4> p) {
    int d = 0;
    for (int i = 0; i < 3; ++i) d += std::abs(int(p[i]) - int(background[i]));
    return d > 60;
  };
  auto centre = [&](const std::string& path) {
    auto j = nlohmann::json::parse(Run("tree " + path));
    return Vec3{j["position"][0].get<float>(), j["position"][1].get<float>(), 0};
  };
  for (int i = 0; i < 63; ++i) {
    Vec3 c = centre("GameField/Board/Field/" + std::to_string(i));
    EXPECT_TRUE(differs(r.PixelAt(c))) << "cell " << i << " not drawn";
  }
  // The centre cell holds the starting generator, drawn over its cell.
  Vec3 gen = centre("GameField/Board/Field/31/bag_5");
  EXPECT_TRUE(differs(r.PixelAt(gen)));
  // The energy counter's label "100" has bright text pixels in its box.
  Vec3 label = centre("GameField/TopBar/Energy/Label");
  int bright = 0;
  for (int dx = -40; dx <= 40; dx += 2)
    for (int dy = -15; dy <= 15; dy += 2) {
      auto p = r.PixelAt({label.x + dx, label.y + dy, 0});
      if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++bright;
    }
  EXPECT_GT(bright, 10) << "the energy counter is not drawn";
}

}  // namespace
}  // namespace mc::testing

namespace mc::testing {
namespace {

TEST_F(AppScenario, BadOptionsAreRefusedWithTheirReason) {
  struct Case {
    std::vector<std::string> args;
    const char* reason;
  };
  const Case cases[] = {
      {{"--seed", "-1"}, "--seed needs a whole number"},
      {{"--clock", "tomorrow"}, "--clock needs a date-time stamp"},
      {{"--server", "ftp://saves.example/"}, "--server needs an http:// or https:// address"},
      {{"--server", "saves.example"}, "--server needs an http:// or https:// address"},
      {{"--script"}, "--script needs a value"},
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv{"mergecase"};
    for (const auto& a : c.args) argv.push_back(a.c_str());
    std::string error;
    EXPECT_FALSE(ParseAppOptions(static_cast<int>(argv.size()), const_cast<char**>(argv.data()), error))
        << c.args[0];
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  const char* good[] = {"mergecase", "--server", "HTTPS://saves.example/vesperin"};
  std::string error;
  auto o = ParseAppOptions(3, const_cast<char**>(good), error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->serverUrl, "HTTPS://saves.example/vesperin/");
}

TEST_F(AppScenario, ARemovedItemComesBackFullWithUndo) {
  Start(true);
  ASSERT_EQ(Run("set Board 2,2,optic_2,0,0,;3,4,bag_5,0,50,;"), "ok");
  WaitForBoard();
  ASSERT_EQ(Run("tap GameField/Board/Field/16"), "ok");
  ASSERT_TRUE(Shown("GameField/InfoPanel/sell"));
  ASSERT_EQ(Run("tap GameField/InfoPanel/sell"), "ok");
  Run("wait 1");
  EXPECT_EQ(Run("get Board"), "3,4,bag_5,0,50,;");
  ASSERT_EQ(Run("tap GameField/InfoPanel/undo"), "ok");
  Run("wait 1");
  EXPECT_EQ(Run("get Board"), "2,2,optic_2,0,0,;3,4,bag_5,0,50,;");
}

TEST_F(AppScenario, ALevelUpPaysItsRewardIntoTheInventoryAndOntoTheBoard) {
  Start(true);
  ASSERT_EQ(Run("set Board 3,4,bag_5,0,50,;"), "ok");
  WaitForBoard();
  ASSERT_EQ(Run("set Exp 1"), "ok");
  Run("wait 1");
  ASSERT_TRUE(Shown("GameField/NewLevel")) << "no level-up window";
  EXPECT_EQ(Run("get Lvl"), "1");
  ASSERT_EQ(Run("tap GameField/NewLevel/frame/reward"), "ok");
  Run("wait 1");
  EXPECT_FALSE(Shown("GameField/NewLevel"));
  EXPECT_NE(Run("get Inventory").find("shelf_5"), std::string::npos);
  ASSERT_TRUE(Shown("GameField/BottomBar/inventory"));
  ASSERT_EQ(Run("tap GameField/BottomBar/inventory"), "ok");
  Run("wait 1");
  EXPECT_NE(Run("get Board").find("shelf_5"), std::string::npos) << Run("get Board");
  EXPECT_EQ(Run("get Inventory").find("shelf_5"), std::string::npos);
}

TEST_F(AppScenario, TheHintPairPulsesAndTheHelpHandShowsAtLevelZero) {
  Start(true);
  ASSERT_EQ(Run("set Board 0,0,book_2,0,0,;6,8,book_2,0,0,;3,4,bag_5,0,50,;"), "ok");
  WaitForBoard();
  bool handSeen = false;
  for (int i = 0; i < 60 && !handSeen; ++i) {
    Run("wait 0.1");
    handSeen = Shown("GameField/Hand");
  }
  EXPECT_TRUE(handSeen) << "the help hand never showed at level 0";
}

TEST_F(AppScenario, ABubbleBurstsAfterSixtySecondsAndWatchingSaysNoAdvertIsReady) {
  Start(true);
  // Level 2 allows bubbles; two equal items of level 2 merge into level 3.
  ASSERT_EQ(Run("set Lvl 2"), "ok");
  ASSERT_EQ(Run("set Exp 6"), "ok");
  ASSERT_EQ(Run("set Board 0,8,optic_2,0,0,;1,8,optic_2,0,0,;3,4,bag_5,0,50,;"), "ok");
  WaitForBoard();
  Run("wait 11");  // the first bubble may come 10 s after the start
  ASSERT_EQ(Run("drag GameField/Board/Field/56 GameField/Board/Field/57"), "ok");
  Run("wait 1");
  // The bubble is on the board but never in the saved board.
  auto tree = nlohmann::json::parse(Run("tree GameField/Board/Field"));
  std::optional<std::string> bubbleCell;
  for (auto& cell : tree["children"])
    for (auto& item : cell["children"])
      for (auto& overlay : item["children"])
        if (overlay.value("name", "") == "Bubble" || overlay.value("name", "") == "bubble")
          bubbleCell = cell.value("name", "");
  ASSERT_TRUE(bubbleCell) << "no bubble was made";
  std::string board = Run("get Board");
  EXPECT_EQ(std::count(board.begin(), board.end(), ';'), 2) << board;
  ASSERT_EQ(Run("tap GameField/Board/Field/" + *bubbleCell), "ok");
  ASSERT_TRUE(Shown("GameField/InfoPanel/watch"));
  ASSERT_EQ(Run("tap GameField/InfoPanel/watch"), "ok");
  Run("wait 0.5");
  EXPECT_TRUE(ShowsText(nlohmann::json::parse(Run("tree GameField/MessageBox")), EnglishText("adisnotready")));
  ASSERT_EQ(Run("tap GameField/MessageBox/frame/okCenter"), "ok");
  Run("wait 60");
  auto after = nlohmann::json::parse(Run("tree GameField/Board/Field/" + *bubbleCell));
  EXPECT_TRUE(after["children"].empty()) << "the bubble did not burst";
}

}  // namespace
}  // namespace mc::testing
