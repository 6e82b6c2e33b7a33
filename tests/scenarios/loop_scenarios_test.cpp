// The game loop played as a whole, headless, through the automation
// commands on the sample content: a paid step brings its order at once, a
// drop is matched once it lands, ready cards keep their places on the screen
// and across a restart, the tutorial shows what it points at, the dialogue
// shows the speaker's own face, the first chapter's costs can be made, and
// the automation's answers say what became of a press.
#include <algorithm>
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "app/mergecase/app.h"
#include "engine/core/text_util.h"
#include "game/services/backend.h"
#include "tests/scenarios/game_scenario.h"

namespace mc::testing {
namespace {

std::string Joined(const std::vector<std::string>& v) {
  std::string out;
  for (const auto& s : v) out += (out.empty() ? "" : ",") + s;
  return out;
}

struct Card {
  std::string name;
  std::vector<std::string> orders;  // the pictures of the ordered items
  bool ready = false;               // its serve button shows
};

class LoopScenario : public GameScenario {
 protected:
  LoopScenario() : GameScenario("loop_") {}
  void SetUp() override {
    GameScenario::SetUp();
    WriteDeviceId("0badc0de0badc0de0badc0de0badc0de");
  }
  void Start(bool skipTutorial = true) { Launch(Headless(7, skipTutorial)); }
  // A game that has stored `keys` (as one played before would have), started anew.
  void StartWith(const std::vector<std::pair<std::string, std::string>>& keys) {
    Start();
    ASSERT_EQ(Run("settle"), "ok");
    for (const auto& [k, v] : keys) ASSERT_EQ(Run("set " + k + " " + v), "ok") << k;
    Restart();
  }
  void Restart() {
    app_.reset();
    Backend::ResetProcessState();
    Start();
    // The board is up once the story has brought its location and the
    // loading overlay has gone.
    ASSERT_TRUE(WaitFor([&] { return Shown("GameField/Board/Field/31") && !Shown("Loading"); }, 20));
    ASSERT_EQ(Run("settle"), "ok");
  }
  template <typename Pred>
  bool WaitFor(Pred done, double seconds) {
    for (double t = 0; t < seconds; t += 0.1) {
      if (done()) return true;
      Run("wait 0.1");
    }
    return done();
  }
  // Past the last chapter the story says so once, in a message box.
  void CloseTheMessage() {
    if (!Shown("GameField/MessageBox")) return;
    ASSERT_EQ(Run("tap GameField/MessageBox/frame/okCenter"), "ok");
    ASSERT_EQ(Run("settle"), "ok");
  }
  std::vector<Card> Row() {
    std::vector<Card> out;
    auto row = Tree("GameField/Customers/Row");
    for (auto& c : row["children"]) {
      if (c.value("name", "") == "deliveryRushPlayContainer" || !c.value("shown", false)) continue;
      Card card;
      card.name = c.value("name", "");
      std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& n) {
        if (n.value("name", "") == "icon" && n.value("shown", false) && n["sprite"].is_string())
          card.orders.push_back(n["sprite"]);
        if (n.value("name", "") == "completeOrder") card.ready = n.value("shown", false);
        for (auto& k : n["children"]) walk(k);
      };
      walk(c);
      out.push_back(card);
    }
    return out;
  }
  std::vector<std::string> RowNames() {
    std::vector<std::string> out;
    for (const Card& c : Row()) out.push_back(c.name);
    return out;
  }
  // The stored row's characters, in its order.
  std::vector<std::string> StoredRow() {
    std::vector<std::string> out;
    for (const auto& entry : text::Split(Run("get Customers"), ';')) out.push_back(text::Split(entry, ',').at(0));
    return out;
  }
  // The items on the board by name, counted from the stored board.
  std::multiset<std::string> Items() {
    std::multiset<std::string> out;
    for (const auto& record : text::Split(Run("get Board"), ';')) {
      auto f = text::Split(record, ',');
      if (f.size() >= 3) out.insert(f[2]);
    }
    return out;
  }
  // The board and the row agree: a card shows its serve button exactly when
  // every item it orders lies on the board (once each).
  void ExpectTheRowMatchesTheBoard(const std::string& when) {
    const auto items = Items();
    for (const Card& c : Row()) {
      std::multiset<std::string> left = items;
      bool all = !c.orders.empty();
      for (const auto& o : c.orders) {
        auto at = left.find(o);
        if (at == left.end()) {
          all = false;
          break;
        }
        left.erase(at);
      }
      EXPECT_EQ(c.ready, all) << when << ": " << c.name << " orders " << Joined(c.orders);
    }
  }
  std::string Cell(int i) { return "GameField/Board/Field/" + std::to_string(i); }
  void TapTwice(int cell) {
    ASSERT_EQ(Run("tap " + Cell(cell)), "ok");
    ASSERT_EQ(Run("tap " + Cell(cell)), "ok");
  }
  // Taps through the lines of a conversation until none has come for `patience` seconds.
  int TalkThrough(double patience = 5) {
    int lines = 0;
    for (double quiet = 0; quiet < patience && lines < 40;) {
      if (Shown("GameField/Talk/frame") && Run("tap GameField/Talk/frame") == "ok") {
        ++lines;
        quiet = 0;
        Run("wait 0.6");
      } else {
        Run("wait 0.1");
        quiet += 0.1;
      }
    }
    return lines;
  }
};

TEST_F(LoopScenario, PayingAStepOfAMissionBringsTheNextStepsOrderAtOnce) {
  // Chapter 1, mission 2: its first step is served and waits for its star.
  StartWith({{"CurrentChapter", "0"}, {"chapter00", "1"}, {"chapter00_start", "1"}, {"chapter00_status_1", "100"},
             {"Coins", "1"}, {"Lvl", "2"}, {"TutorialStars", "1"}});
  ASSERT_TRUE(WaitFor([&] { return Shown("GameField/TopBar/Coins"); }, 10));
  ASSERT_EQ(Run("tap GameField/TopBar/Coins"), "ok");
  ASSERT_TRUE(WaitFor([&] { return Shown("GameField/Tasks/frame/ok"); }, 2));
  ASSERT_EQ(Run("tap GameField/Tasks/frame/ok"), "ok");
  ASSERT_TRUE(WaitFor([&] { return Run("get Coins") == "0"; }, 3));
  // The step's scene begins with a walk: the bars are on their way out and
  // take no presses (the play button would cut the scene short).
  const std::string play = Run("tap GameField/BottomBar/play");
  EXPECT_TRUE(play == "error: GameField/BottomBar/play takes no presses now" ||
              play == "error: GameField/BottomBar/play is off the screen")
      << play;
  EXPECT_EQ(Run("get chapter00_status_1"), "1");
  EXPECT_GE(TalkThrough(), 2);
  ASSERT_TRUE(WaitFor([&] { return Shown("GameField/BottomBar/play"); }, 10));
  ASSERT_EQ(Run("settle"), "ok");
  ASSERT_EQ(Run("tap GameField/BottomBar/play"), "ok");
  ASSERT_EQ(Run("settle"), "ok");
  // The mission customer orders the open step's cost on the row.
  bool ordered = false;
  for (const Card& c : Row()) ordered |= c.orders == std::vector<std::string>{"optic_2", "book_1"};
  EXPECT_TRUE(ordered) << Run("get Customers");
}

TEST_F(LoopScenario, ADropIsMatchedAgainstTheOrdersAsSoonAsItLands) {
  StartWith({{"CurrentChapter", "99"}, {"Lvl", "3"}, {"Exp", "11"}, {"Board", "3,4,bag_5,0,50,;"},
             {"Customers", "grocer,optic_1;baker,shelf_1;painter,book_1;"}});
  CloseTheMessage();
  int ready = 0;
  for (int round = 0; round < 3; ++round) {
    TapTwice(31);
    // The drop is still flying: the game is not settled yet.
    const std::string busy = Run("settle 0.05");
    EXPECT_TRUE(text::StartsWith(busy, "error: still busy after 0.05 s: the item ")) << busy;
    ASSERT_EQ(Run("settle"), "ok");
    ExpectTheRowMatchesTheBoard("round " + std::to_string(round));
    for (const Card& c : Row()) ready += c.ready;
    Run("wait 10");
  }
  EXPECT_GT(ready, 0) << "no drop made any card ready";
}

TEST_F(LoopScenario, ReadyCardsKeepTheirPlacesAndARestartFindsThemWhereTheyStood) {
  // (The bag drops neither optic_2 nor book_2.)
  StartWith({{"CurrentChapter", "99"}, {"Lvl", "3"}, {"Exp", "11"},
             {"Board", "3,4,bag_5,0,50,;0,8,optic_2,0,0,;1,8,shelf_1,0,0,;6,8,optic_2,0,0,;"},
             {"Customers", "painter,book_2;grocer,optic_2;baker,shelf_1;"}});
  CloseTheMessage();
  // The two ready cards come first, in the order they stood in.
  const auto first = RowNames();
  ASSERT_GE(first.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(first.begin(), first.begin() + 3),
            (std::vector<std::string>{"grocer", "baker", "painter"}));
  EXPECT_EQ(StoredRow(), first);
  // Every board change matches the row again; the ready cards stay put.
  for (int round = 0; round < 3; ++round) {
    TapTwice(31);
    ASSERT_EQ(Run("settle"), "ok");
    const auto now = RowNames();
    ASSERT_GE(now.size(), 2u);
    EXPECT_EQ(now[0], "grocer") << round;
    EXPECT_EQ(now[1], "baker") << round;
  }
  // The grocer's item merges away: the baker, still ready, moves before it,
  // and the grocer stays ahead of the painter. A restart finds the row as
  // it was left (it would otherwise come back in its stored order).
  ASSERT_EQ(Run("drag " + Cell(56) + " " + Cell(62)), "ok");
  ASSERT_EQ(Run("settle"), "ok");
  const auto left = RowNames();
  ASSERT_GE(left.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(left.begin(), left.begin() + 3),
            (std::vector<std::string>{"baker", "grocer", "painter"}));
  EXPECT_FALSE(Row().at(1).ready);
  EXPECT_EQ(StoredRow(), left);
  Restart();
  CloseTheMessage();
  EXPECT_EQ(RowNames(), left);
}

TEST_F(LoopScenario, AtLevelOneTheBagDropsWhatTheFirstChaptersSecondMissionCosts) {
  // Mission 2 of chapter 1 is open, at the level a player has then.
  StartWith({{"CurrentChapter", "0"}, {"chapter00", "1"}, {"chapter00_start", "1"}, {"TutorialStars", "1"},
             {"Lvl", "1"}, {"Exp", "1"}, {"Board", "3,4,bag_5,0,50,;"}});
  bool ordered = false;
  for (const Card& c : Row()) ordered |= c.orders == std::vector<std::string>{"optic_2", "book_1"};
  ASSERT_TRUE(ordered) << Run("get Customers");
  ASSERT_EQ(Run("tap " + Cell(31)), "ok");
  for (int i = 0; i < 20 && !Items().count("book_1"); ++i) {
    ASSERT_EQ(Run("tap " + Cell(31)), "ok");
    ASSERT_EQ(Run("settle"), "ok");
  }
  EXPECT_TRUE(Items().count("book_1")) << Run("get Board");
  ExpectTheRowMatchesTheBoard("after the drops");
  // On its way out to the location the board takes no more presses.
  const std::string before = Run("get Board");
  ASSERT_EQ(Run("tap GameField/BottomBar/map"), "ok");
  EXPECT_EQ(Run("tap " + Cell(31)), "error: " + Cell(31) + " takes no presses now");
  EXPECT_EQ(Run("get Board"), before);
}

TEST_F(LoopScenario, AFreshGameShowsThePennyworthsFaceAndTheInventoryButtonTheTutorialPointsAt) {
  Start(false);
  // The opening: its chapter text and title card, the caption, the talk.
  bool sawPennyworth = false;
  for (double t = 0; t < 90 && !Shown("GameField/Tutorial"); t += 0.2) {
    if (Shown("GameField/ChapterTitle/tapToContinue")) Run("tap GameField/ChapterTitle/back");
    if (Shown("GameField/LocationCaption")) Run("tap GameField/LocationCaption/back");
    if (Shown("GameField/Talk/frame") && Run("settle") == "ok") {
      if (Shown("GameField/Talk/frame/nameLeft") && TextAt("GameField/Talk/frame/nameLeft/label") == "Pennyworth") {
        sawPennyworth = true;
        // His own portrait, drawn over anything else on the left, and not the detective's.
        auto portraits = Tree("GameField/Talk/portraits")["children"];
        std::vector<std::string> shown;
        for (auto& p : portraits)
          if (p.value("shown", false)) shown.push_back(p.value("name", ""));
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), "pennyworth") << Joined(shown);
        EXPECT_EQ(std::count(shown.begin(), shown.end(), "vesperin"), 0) << Joined(shown);
      }
      ASSERT_EQ(Run("tap GameField/Talk/frame"), "ok");
    }
    Run("wait 0.2");
  }
  EXPECT_TRUE(sawPennyworth);
  // The board tutorial, step by step, as its overlay asks.
  auto step = [&](const std::string& s) { return WaitFor([&] { return Run("get Tutorial") == s; }, 10); };
  ASSERT_TRUE(WaitFor([&] { return Shown("GameField/Tutorial") && Run("settle") == "ok"; }, 10));
  ASSERT_EQ(Run("tap GameField/Tutorial"), "ok");
  ASSERT_TRUE(step("1"));
  ASSERT_EQ(Run("settle"), "ok");
  TapTwice(31);
  ASSERT_TRUE(step("2"));
  ASSERT_EQ(Run("settle"), "ok");
  ASSERT_EQ(Run("drag " + Cell(24) + " " + Cell(23)), "ok");
  ASSERT_TRUE(step("3"));
  ASSERT_EQ(Run("settle"), "ok");
  TapTwice(31);
  ASSERT_TRUE(step("4"));
  ASSERT_EQ(Run("settle"), "ok");
  ASSERT_EQ(Run("drag " + Cell(24) + " " + Cell(22)), "ok");
  ASSERT_TRUE(step("5"));
  ASSERT_EQ(Run("settle"), "ok");
  ASSERT_EQ(Run("drag " + Cell(23) + " " + Cell(22)), "ok");
  ASSERT_TRUE(step("6"));
  ASSERT_EQ(Run("settle"), "ok");
  const auto row = Row();
  ASSERT_EQ(row.size(), 1u);
  ASSERT_TRUE(row[0].ready);
  ASSERT_EQ(Run("tap GameField/Customers/Row/" + row[0].name + "/completeOrder"), "ok");
  // The star pays the first step; its scene plays; the level-up brings the
  // shelf into the inventory.
  ASSERT_TRUE(WaitFor([&] { return Shown("GameField/Tasks/frame/ok"); }, 10));
  ASSERT_EQ(Run("settle"), "ok");
  ASSERT_EQ(Run("tap GameField/Tasks/frame/ok"), "ok");
  EXPECT_GE(TalkThrough(10), 3);
  // The level-up waits for the scene's end; its reward button leads to the board.
  ASSERT_TRUE(WaitFor([&] { return Shown("GameField/NewLevel/frame/reward") && Run("settle") == "ok"; }, 20));
  ASSERT_EQ(Run("tap GameField/NewLevel/frame/reward"), "ok");
  // The inventory help points at a button the player can see and press.
  ASSERT_TRUE(WaitFor([&] {
    return Shown("GameField/Tutorial") && ShowsText(Tree("GameField/Tutorial"), EnglishText("tutorial7"));
  }, 5));
  ASSERT_EQ(Run("settle"), "ok");
  auto button = Tree("GameField/BottomBar/inventory");
  ASSERT_TRUE(button.value("shown", false));
  const float x = button["position"][0], y = button["position"][1];
  EXPECT_GT(y, 0);
  EXPECT_LT(y, 1920);
  auto cut = Tree("GameField/Tutorial/visibleArea");
  EXPECT_EQ(cut["position"], button["position"]);
  EXPECT_TRUE(Shown("GameField/Tutorial/hand"));
  EXPECT_GT(x, 0);
  ASSERT_EQ(Run("tap GameField/Tutorial"), "ok");
  ASSERT_TRUE(step("9"));
  EXPECT_TRUE(Items().count("shelf_5")) << Run("get Board");
}

TEST_F(LoopScenario, APressAnswersWhatBecameOfIt) {
  StartWith({{"CurrentChapter", "99"}, {"Board", "3,4,bag_5,0,50,;"}});
  // The story's last word lies over the board.
  ASSERT_TRUE(Shown("GameField/MessageBox"));
  const std::string covered = Run("tap " + Cell(31));
  EXPECT_TRUE(text::StartsWith(covered, "error: GameField/Board/Field/31 is covered by GameField/MessageBox/"))
      << covered;
  EXPECT_EQ(Run("drag " + Cell(31) + " " + Cell(0)).substr(0, 50), covered.substr(0, 50));
  EXPECT_EQ(Run("get Board"), "3,4,bag_5,0,50,;");
  CloseTheMessage();
  TapTwice(31);
  ASSERT_EQ(Run("settle"), "ok");
  EXPECT_EQ(Items().size(), 2u);
  // An open window covers the board; one on its way out lets presses through.
  ASSERT_EQ(Run("tap GameField/BottomBar/shop"), "ok");
  ASSERT_EQ(Run("settle"), "ok");
  EXPECT_TRUE(text::StartsWith(Run("tap " + Cell(31)), "error: " + Cell(31) + " is covered by GameField/Shop"));
  ASSERT_EQ(Run("tap GameField/Shop/frame/close"), "ok");
  EXPECT_EQ(Run("tap " + Cell(31)), "ok");
  EXPECT_EQ(Run("settle 1e9"), "error: settle takes a number of seconds from 0 to 600");
}

TEST_F(LoopScenario, AChestOpensWithAPressOnItAndGivesWayWithAnother) {
  StartWith({{"CurrentChapter", "99"}, {"Lvl", "3"}, {"Exp", "11"}, {"Board", "0,8,chest,0,0,;3,4,bag_5,0,50,;"}});
  CloseTheMessage();
  TapTwice(56);
  ASSERT_TRUE(WaitFor([&] { return Shown("GameField/LootBox/Chest"); }, 2));
  ASSERT_EQ(Run("settle"), "ok");
  // The box takes the press: on the chest it opens, showing what it held.
  EXPECT_EQ(Run("tap GameField/LootBox/Chest"), "ok");
  EXPECT_FALSE(Shown("GameField/LootBox/Chest"));
  EXPECT_TRUE(Shown("GameField/LootBox/Content"));
  EXPECT_TRUE(text::StartsWith(Run("tap GameField/Board/Field/31"), "error: GameField/Board/Field/31 is covered by GameField/LootBox"));
  Run("wait 1.5");
  EXPECT_EQ(Run("tap GameField/LootBox"), "ok");
  Run("wait 0.1");
  EXPECT_FALSE(Shown("GameField/LootBox"));
}

TEST_F(LoopScenario, ALocationAskedForBeforeTheBoardIsUpIsTheOneThatShows) {
  Start();
  // The first command of the run: the story brings its own location first.
  ASSERT_EQ(Run("location street"), "ok");
  ASSERT_EQ(Run("settle"), "ok");
  Run("wait 3");
  EXPECT_TRUE(Shown("street"));
  EXPECT_FALSE(Shown("office"));
  // Range errors say the range.
  ASSERT_EQ(Run("location office"), "ok");
  EXPECT_EQ(Run("walk anna office_door 1e30"), "error: walk takes a speed above 0 and at most 1000000");
  EXPECT_EQ(Run("path 0 0 1e9 1e9"), "error: path takes ground coordinates from -1000000 to 1000000");
  EXPECT_EQ(Run("wtap 1e30 1e30"), "error: wtap takes ground coordinates from -1000000 to 1000000");
  EXPECT_EQ(Run("walk anna office_door 2"), "ok");
}

}  // namespace
}  // namespace mc::testing
