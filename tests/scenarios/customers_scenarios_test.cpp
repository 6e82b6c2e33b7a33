// The customers row, the tutorial and the shop in the whole game, headless,
// through the automation commands, on the sample content. Where the game has
// no story runner, a stand-in story orders the first mission's item and takes
// the paid star; where it has one, the story plays and the tests play through
// what it shows (its title card, its talk, its tasks window). The tests of
// the row, the shop and the characters start past the last chapter, so no
// story scene comes in between.
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "app/mergecase/app.h"
#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "game/board/game_field.h"
#include "game/screens/board_buttons.h"
#include "game/customers/sprite_character.h"
#include "game/services/backend.h"
#include "tests/game/link_stand_ins.h"
#include "tests/scenarios/game_scenario.h"

namespace mc::testing {
namespace {

constexpr const char* kRowDeviceId = "00112233445566778899aabbccddeeff";

class CustomersScenario : public GameScenario {
 protected:
  void SetUp() override {
    GameScenario::SetUp();
    WriteDeviceId(kRowDeviceId);
  }
  void TearDown() override {
    app_.reset();
    RemoveStory();
    GameScenario::TearDown();
  }
  // The story's side of the seam: the first mission costs what the tutorial's
  // merges make; paying its star finishes it (experience, the next order).
  void InstallStory() {
    story_ = std::make_unique<StoryStandIn>();
    story_->storyOrders = [this] { return missionOpen_ ? std::optional(cost_) : std::nullopt; };
    story_->completeMission = [this] { missionOpen_ = false; };
    story_->chapter = "chapter01";
    story_->showTasks = [this](std::function<void()> ev) { applied_ = std::move(ev); };
    story_->nextMission = [] {
      Backend::SetInt("Exp", Backend::GetInt("Exp", 0) + 1);
      links::customers->DeleteCollectables();
      links::customers->NextOrder();
    };
  }
  // The story has chapters left: the map button leads to the location.
  void ChaptersLeft() {
    if (!story_) story_ = std::make_unique<StoryStandIn>();
    story_->chaptersLeft = true;
  }
  void RemoveStory() {
    story_.reset();
  }
  void Start(bool skipTutorial, bool memoryStore = false) {
    AppOptions o = Headless(5, skipTutorial);
    o.memoryStore = memoryStore;
    Launch(o);
  }
  void Restart() {
    app_.reset();
    Backend::ResetProcessState();
    Start(true);
    WaitForBoard();
    // Past the last chapter a story says so once.
    Advance([&] { return !Shown("GameField/MessageBox"); }, 3);
  }
  // The board is up and the loading overlay above it has gone.
  void WaitForBoard() {
    auto up = [&] {
      return text::StartsWith(Run("tree GameField/Board/Field/31"), "{") &&
             !nlohmann::json::parse(Run("tree Loading"), nullptr, false).value("shown", true);
    };
    for (int i = 0; i < 100 && !up(); ++i) Run("wait 0.1");
    ASSERT_TRUE(up());
  }
  // What the story runner does when its chapter has loaded.
  void ChapterLoaded() {
    ChaptersLeft();
    ASSERT_TRUE(links::customers);
    links::customers->InitCustomers();
    Run("wait 0.1");
  }
  // The overlay is up with the English text of `key`.
  bool Overlay(const std::string& key) {
    auto j = Tree("GameField/Tutorial");
    return j.is_object() && j.value("shown", false) && ShowsText(j, EnglishText(key));
  }
  // Waits for the overlay of `key` and lets it fade in.
  bool OverlayUp(const std::string& key, double seconds = 5) {
    if (!Advance([&] { return Overlay(key); }, seconds)) return false;
    Run("wait 0.5");
    return true;
  }
  // The characters on the row's cards, in row order.
  std::vector<std::string> RowCards() {
    std::vector<std::string> out;
    auto row = Tree("GameField/Customers/Row");
    for (auto& c : row["children"])
      if (c.value("name", "") != "deliveryRushPlayContainer" && c.value("shown", false))
        out.push_back(c.value("name", ""));
    return out;
  }
  std::string Button(const std::string& who) { return "GameField/Customers/Row/" + who + "/completeOrder"; }
  // A screenshot for a person to look at, when MC_SCENARIO_SHOTS names a folder.
  void Shot(const std::string& name) {
    if (const char* d = std::getenv("MC_SCENARIO_SHOTS"); d && *d) {
      std::filesystem::create_directories(d);
      Run("shot " + std::string(d) + "/" + name + ".png");
    }
  }
  // Plays through whatever the story shows until `done` holds (false after
  // `seconds` of game time): the tasks window's star, the story's title card
  // and talk, a message box, the play button of the location view.
  template <typename Pred>
  bool Advance(Pred done, double seconds = 40) {
    for (double t = 0; t < seconds; t += 0.2) {
      // A message box (the story's last chapter, a question) goes first: it covers the rest.
      if (Shown("GameField/MessageBox")) {
        if (Shown("GameField/MessageBox/frame/okCenter")) Run("tap GameField/MessageBox/frame/okCenter");
        Run("wait 0.6");
        continue;
      }
      // The story's chapter text and title cover the screen until they go.
      if (Shown("GameField/ChapterBegin") || Shown("GameField/ChapterTitle")) {
        if (Shown("GameField/ChapterTitle/tapToContinue")) Run("tap GameField/ChapterTitle/back");
        Run("wait 0.2");
        continue;
      }
      if (done()) return true;
      if (applied_) {
        auto ev = std::move(applied_);
        applied_ = nullptr;
        ev();
      }
      for (const char* p : {"GameField/LocationCaption/back", "GameField/Talk/frame", "GameField/Tasks/frame/ok"})
        if (Shown(p)) {
          Run(std::string("tap ") + p);
          break;
        }
      // The bars (and their play button) are away while a story frame plays:
      // a player cannot press play then.
      const bool storyPlays = links::story->IsBusy();
      if (Shown("GameField/BottomBar/play") && !Shown("GameField/Tutorial") && !storyPlays)
        Run("tap GameField/BottomBar/play");
      Run("wait 0.2");
    }
    return done();
  }
  bool Step(const std::string& step) {
    return Advance([&] { return Run("get Tutorial") == step; }, 5);
  }
  int CellHolding(const std::string& item) {
    auto field = Tree("GameField/Board/Field");
    for (auto& cell : field["children"])
      for (auto& c : cell["children"])
        if (c.value("name", "") == item) return std::stoi(cell.value("name", "-1"));
    return -1;
  }
  std::string Cell(int i) { return "GameField/Board/Field/" + std::to_string(i); }

  std::vector<std::string> cost_{"optic_3"};
  bool missionOpen_ = true;
  std::function<void()> applied_;
  std::unique_ptr<StoryStandIn> story_;
};

TEST_F(CustomersScenario, AFreshGamePlaysTheTutorialToItsEndAndEachHelpShowsOnce) {
  InstallStory();
  Start(false);
  WaitForBoard();
  ASSERT_EQ(Run("get Tutorial"), "");
  ChapterLoaded();
  // The chapter's opening (when there is a story) leads to the board and its first customer.
  ASSERT_TRUE(OverlayUp("tutorial0", 40));
  ASSERT_EQ(RowCards().size(), 1u);
  Shot("tutorial_step0");
  ASSERT_EQ(Run("tap GameField/Tutorial"), "ok");
  EXPECT_EQ(Run("get Tutorial"), "1");
  ASSERT_TRUE(OverlayUp("tutorial1", 5));
  Shot("tutorial_step1");
  Run("tap " + Cell(31));
  Run("tap " + Cell(31));
  ASSERT_TRUE(Step("2"));
  ASSERT_TRUE(OverlayUp("tutorial2", 5));
  Run("wait 0.5");
  Run("drag " + Cell(24) + " " + Cell(23));
  ASSERT_TRUE(Step("3"));
  Run("wait 0.5");
  Run("tap " + Cell(31));
  Run("tap " + Cell(31));
  ASSERT_TRUE(Step("4"));
  Run("wait 0.5");
  Run("drag " + Cell(24) + " " + Cell(22));
  ASSERT_TRUE(Step("5"));
  ASSERT_TRUE(OverlayUp("tutorial4", 5));
  Run("drag " + Cell(23) + " " + Cell(22));
  ASSERT_TRUE(Step("6"));
  EXPECT_EQ(CellHolding("optic_3"), 22);
  ASSERT_TRUE(OverlayUp("tutorial5", 5));
  const std::string first = RowCards().at(0);
  ASSERT_TRUE(Advance([&] { return Shown(Button(first)); }, 5));
  Shot("tutorial_step6");
  ASSERT_EQ(Run("tap " + Button(first)), "ok");
  EXPECT_EQ(Run("get Tutorial"), "7");
  EXPECT_EQ(Run("get Coins"), "1");
  // The star lands, the tasks window spends it, the mission ends: a level.
  ASSERT_TRUE(Advance([&] { return Shown("GameField/NewLevel/frame/reward"); }));
  Run("wait 0.5");
  Run("tap GameField/NewLevel/frame/reward");
  ASSERT_TRUE(OverlayUp("tutorial7", 40));
  EXPECT_EQ(Run("get tutorial7"), "1");
  Run("tap GameField/Tutorial");
  ASSERT_TRUE(Advance([&] { return Run("get Tutorial") == "9"; }, 5));
  const int shelf = CellHolding("shelf_5");
  ASSERT_GE(shelf, 0);
  ASSERT_TRUE(OverlayUp("tutorial11", 5));
  Run("tap " + Cell(shelf));
  Run("tap " + Cell(shelf));
  ASSERT_TRUE(Step("-1"));
  EXPECT_FALSE(Shown("GameField/Tutorial"));
  Advance([&] { return !Shown("GameField/Talk") && Shown("GameField/BottomBar/map"); }, 10);

  // The map help, once.
  Run("set MapNotification 1");
  Run("wait 1.5");
  ASSERT_TRUE(Overlay("tutorial6"));
  Run("tap GameField/Tutorial");
  Run("wait 0.5");
  EXPECT_TRUE(Shown("GameField/BottomBar/play"));  // the map button took the player to the location
  Run("tap GameField/BottomBar/play");
  Run("set MapNotification 1");
  Run("wait 1.5");
  EXPECT_FALSE(Shown("GameField/Tutorial"));
  EXPECT_EQ(Run("get tutorial6"), "1");
  EXPECT_EQ(Run("get tutorial7"), "1");
}

TEST_F(CustomersScenario, TheCustomersRowHelpShowsOnceTheRowHoldsTwoCustomers) {
  Start(true);
  ASSERT_EQ(Run("set CurrentChapter 99"), "ok");
  ASSERT_EQ(Run("set Lvl 3"), "ok");
  ASSERT_EQ(Run("set Exp 11"), "ok");
  Restart();
  ASSERT_GE(RowCards().size(), 2u);
  EXPECT_EQ(Run("get Tutorial9"), "");
  // Back from the location to the board: the help, a second later.
  ChaptersLeft();
  Run("tap GameField/BottomBar/map");
  Run("wait 0.5");
  ASSERT_TRUE(Shown("GameField/BottomBar/play"));
  Run("tap GameField/BottomBar/play");
  ASSERT_TRUE(OverlayUp("tutorial9", 5));
  EXPECT_EQ(Run("get Tutorial9"), "1");
  Shot("customers_help");
  Run("tap GameField/Tutorial");
  Run("wait 0.5");
  EXPECT_FALSE(Shown("GameField/Tutorial"));
  GameField::instance->Play();
  Run("wait 1.5");
  EXPECT_FALSE(Shown("GameField/Tutorial"));
}

TEST_F(CustomersScenario, AServedOrderPaysOneStarAndTheRowSurvivesARestartCardForCard) {
  Start(true);
  ASSERT_EQ(Run("set CurrentChapter 99"), "ok");
  ASSERT_EQ(Run("set Lvl 3"), "ok");
  ASSERT_EQ(Run("set Exp 11"), "ok");
  ASSERT_EQ(Run("set Board 3,4,bag_5,0,50,;"), "ok");
  ASSERT_EQ(Run("set Customers grocer,optic_2;tourist,optic_2;postman,shelf_1;"), "ok");
  Restart();
  // No story: the board set its row up itself, the stored cards first.
  const std::string stored = Run("get Customers");
  ASSERT_TRUE(text::StartsWith(stored, "grocer,optic_2;tourist,optic_2;postman,shelf_1;")) << stored;
  ASSERT_EQ(RowCards().size(), 4u);
  Shot("customers_row");
  // One optic_2 on the board: both cards that want it show their button.
  ASSERT_EQ(Run("set Board 3,4,bag_5,0,50,;0,8,optic_2,0,0,;"), "ok");
  Restart();
  ASSERT_TRUE(Shown(Button("grocer")));
  ASSERT_TRUE(Shown(Button("tourist")));
  EXPECT_FALSE(Shown(Button("postman")));
  Shot("customers_ready");
  // The first takes the item and pays one star; the second then takes nothing.
  ASSERT_EQ(Run("tap " + Button("grocer")), "ok");
  const std::string second = Run("tap " + Button("tourist"));
  EXPECT_TRUE(second == "ok" || second.find("hidden") != std::string::npos) << second;
  Run("wait 3");
  EXPECT_EQ(Run("get Coins"), "1");
  EXPECT_EQ(Run("get OrderId"), "1");
  EXPECT_EQ(Run("get Board"), "3,4,bag_5,0,50,;");
  // The served card has left the row and the store, and a new customer came.
  const std::string after = Run("get Customers");
  EXPECT_EQ(RowCards().size(), 4u);
  EXPECT_EQ(text::Split(after, ';').size(), 4u) << after;
  EXPECT_TRUE(text::StartsWith(after, "tourist,optic_2;postman,shelf_1;")) << after;
  Restart();
  EXPECT_EQ(Run("get Customers"), after);
  EXPECT_EQ(RowCards().size(), 4u);
}

TEST_F(CustomersScenario, AShopPurchaseLandsInTheInventoryAndTheDealRenewsAfterTwelveHours) {
  Start(true);
  ASSERT_EQ(Run("set CurrentChapter 99"), "ok");
  ASSERT_EQ(Run("set Board 3,4,bag_5,0,50,;"), "ok");
  Restart();
  Run("wait 0.5");
  const std::string deal = Run("get DailyDeal");
  ASSERT_FALSE(deal.empty());
  EXPECT_EQ(Run("get ShopNotification"), "1");
  ASSERT_EQ(Run("tap GameField/BottomBar/shop"), "ok");
  Run("wait 1");
  EXPECT_EQ(Run("get ShopNotification"), "0");
  ASSERT_TRUE(Shown("GameField/Shop"));
  Shot("shop");
  const auto first = text::Split(text::Split(deal, ';').at(0), ',');
  ASSERT_EQ(first.size(), 4u);
  const int price = std::stoi(first[2]);
  ASSERT_EQ(Run("set Gems 500"), "ok");
  ASSERT_EQ(Run("tap GameField/Shop/frame/container/slot0/buyGem"), "ok");
  EXPECT_EQ(Run("get Gems"), std::to_string(500 - price));
  EXPECT_EQ(Run("get Inventory"), "," + first[0]);
  const std::string left = first[0] + "," + std::to_string(std::stoi(first[1]) - 1) + "," + first[2] + ",2;";
  EXPECT_TRUE(text::StartsWith(Run("get DailyDeal"), left)) << Run("get DailyDeal");
  Run("tap GameField/Shop/frame/close");
  Run("wait 1");
  EXPECT_FALSE(Shown("GameField/Shop"));
  ASSERT_TRUE(Shown("GameField/BottomBar/inventory"));
  Run("tap GameField/BottomBar/inventory");
  Run("wait 1");
  EXPECT_NE(Run("get Board").find(first[0]), std::string::npos);
  // Twelve hours of game clock later the deal is a new one: the deal's start
  // is moved back by the twelve hours, as that much play time would.
  Run("set ShopNotification 0");
  Run("set DailyDealStart " + Backend::currentTime().AddHours(-12).AddSeconds(2).ToStamp());
  Run("wait 1");
  EXPECT_TRUE(text::StartsWith(Run("get DailyDeal"), left));
  Run("wait 2");
  EXPECT_FALSE(text::StartsWith(Run("get DailyDeal"), left)) << "the bought offer came back unrenewed";
  EXPECT_EQ(Run("get ShopNotification"), "1");
}

TEST_F(CustomersScenario, TheCharacterWindowOpensFromTheCollection) {
  Start(true);
  ASSERT_EQ(Run("set CurrentChapter 99"), "ok");
  ASSERT_EQ(Run("set anna_unlock 1"), "ok");
  ASSERT_EQ(Run("set anna_exp 3"), "ok");
  ASSERT_EQ(Run("set Board 3,4,bag_5,0,50,;"), "ok");
  Restart();
  Run("tap GameField/BottomBar/map");
  Run("wait 1");
  if (Shown("GameField/MessageBox")) {
    // No chapter left: tell the buttons there are, as a story in progress would.
    Run("tap GameField/MessageBox/frame/okCenter");
    Run("wait 1");
    ChaptersLeft();
    Run("tap GameField/BottomBar/map");
    Run("wait 1");
  }
  ASSERT_TRUE(Shown("GameField/BottomBar/collectables"));
  Run("tap GameField/BottomBar/collectables");
  Run("wait 1");
  ASSERT_TRUE(Shown("GameField/Collection"));
  Shot("characters");
  Run("tap GameField/Collection/frame/list/anna");
  Run("wait 1");
  ASSERT_TRUE(Shown("GameField/CustomerInfo"));
  EXPECT_TRUE(ShowsText(Tree("GameField/CustomerInfo"), "x 4.0"));
  Shot("character_window");
}

}  // namespace
}  // namespace mc::testing
