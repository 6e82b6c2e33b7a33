// The timed events played through the automation commands with the device
// clock put on chosen days: a whole fair weekend, a delivery rush from start
// to chest, and a renovation choice that survives a restart. Days pass by
// closing the game and starting it again later, as a player would.
#include <algorithm>

#include <gtest/gtest.h>

#include "app/mergecase/app.h"
#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "game/board/catalogue_loader.h"
#include "game/events/event_boards.h"
#include "game/events/event_button.h"
#include "game/events/the_fair.h"
#include "game/services/backend.h"
#include "tests/scenarios/game_scenario.h"

namespace mc::testing {
namespace {

class EventScenario : public GameScenario {
 protected:
  void SetUp() override {
    GameScenario::SetUp();
    WriteDeviceId("0123456789abcdef0123456789abcdef");
  }
  void ResetProcess() override {
    Backend::ResetProcessState();
    EventButton::ResetProcessState();
    EventBoards::ResetProcessState();
  }
  // Starts the game on the device clock `clock`, keeping what an earlier run
  // stored. The player of these tests has seen the story's opening: the first
  // start marks it seen and starts again, so the chapter only sets its scene.
  void Start(DateTime clock) {
    Launch(clock);
    if (seeded_) return;
    seeded_ = true;
    Run("set chapter00_start 1");
    Launch(clock);
  }
  void Launch(DateTime clock) {
    app_.reset();
    ResetProcess();
    AppOptions o = Headless(5);
    o.clock = clock;
    GameScenario::Launch(o);
    if (HasFatalFailure()) return;
    for (int i = 0; i < 100 && !text::StartsWith(Run("tree GameField/Board/Field/31"), "{"); ++i) Run("wait 0.1");
    ASSERT_TRUE(text::StartsWith(Run("tree GameField/Board/Field/31"), "{"));
    // The story then brings its location beneath the board; the game plays
    // once that has loaded and the loading overlay has gone.
    auto settled = [&] {
      const auto loading = nlohmann::json::parse(Run("tree Loading"), nullptr, false);
      return StoryLocationShown() && !(loading.is_object() && loading.value("shown", false));
    };
    for (int i = 0; i < 100 && !settled(); ++i) Run("wait 0.1");
    Run("wait 0.5");
  }
  // The story's location scene is loaded (its root is named after it).
  bool StoryLocationShown() {
    const std::string name = Run("get OverrideLocation");
    return !name.empty() && text::StartsWith(Run("tree " + name), "{");
  }
  // Every stored key with its value.
  std::map<std::string, std::string> Keys() {
    std::map<std::string, std::string> out;
    auto list = nlohmann::json::parse(Run("keys"), nullptr, false);
    for (const auto& k : list) out[k.get<std::string>()] = Run("get " + k.get<std::string>());
    return out;
  }
  // A player who has played a day meets the delivery rush at a start: its
  // windows are closed, and the event's window opens after them.
  void PassTheRush() {
    Run("wait 6");
    if (!Shown("GameField/DeliveryRush")) return;
    Run("tap GameField/DeliveryRush/frame/awesome");
    Run("wait 1");
    Run("tap GameField/DeliveryRushInfo/frame/close");
    Run("wait 1.5");
  }
  // The shown object of that name below the board controller ("" when none).
  std::string PathOf(const std::string& name) {
    return FindShownPath(Tree("GameField"), name).value_or("");
  }
  // The keys of the main board (bare words) that an event must not touch.
  std::map<std::string, std::string> MainBoardKeys() {
    std::map<std::string, std::string> out;
    // (The row's story customer is chosen anew at every start of the main
    // board, a plain restart as much as a return from an event, so the row
    // is not compared.)
    for (const char* k : {"Board", "Inventory", "Storage", "ExtraStorage", "Coins", "Exp", "Lvl", "Location",
                          "ActiveLocation", "MapNotification"})
      out[k] = Run(std::string("get ") + k);
    // Experience and star collectibles never survive a board's reload (they
    // pay at the tap); the rest of the board does.
    std::string kept;
    for (const auto& record : text::Split(out["Board"], ';'))
      if (!text::Contains(record, "xp") && !text::Contains(record, "coin")) kept += record + ";";
    out["Board"] = kept;
    return out;
  }

  bool seeded_ = false;
};

TEST_F(EventScenario, AFairWeekendFromTheButtonToTheClaim) {
  // A player at level 5 (stored 4) opens the game on Thursday night of a
  // fair week (week 2 of 2027).
  Start(On(2027, 1, 7, 23, 50));
  Run("set Lvl 4");
  Run("set Exp 20");
  Run("set Coins 3");
  Start(On(2027, 1, 7, 23, 58, 30));
  // The main board is played before the event.
  Run("tap GameField/Board/Field/31");
  Run("tap GameField/Board/Field/31");
  Run("wait 2");
  Run("set Inventory ,bag_1");
  const auto mainBefore = MainBoardKeys();
  ASSERT_NE(mainBefore.at("Board"), "");

  // Announced before the weekend.
  Run("wait 1");
  ASSERT_TRUE(Shown("GameField/BottomBar/EventButton_fair_board/button"));
  EXPECT_TRUE(Shown("GameField/BottomBar/EventButton_fair_board/button/inactive"));
  EXPECT_EQ(TextAt("GameField/BottomBar/EventButton_fair_board/button/inactive/plate/timerto"), "0h 01m");
  EXPECT_EQ(Run("get FairEvent"), "");
  // Friday 00:00: the event runs, its window opens by itself once.
  Run("wait 90");
  EXPECT_EQ(Run("get FairEvent"), "1");
  EXPECT_TRUE(Shown("GameField/BottomBar/EventButton_fair_board/button/active"));
  ASSERT_TRUE(Shown("GameField/TheFair_fair/frame/letsgo"));
  EXPECT_EQ(TextAt("GameField/TheFair_fair/frame/endinObj/endin"), "2d 23h");
  ASSERT_EQ(Run("tap GameField/TheFair_fair/frame/letsgo"), "ok");
  Run("wait 3");
  // The event board: its own board, counters and way back.
  ASSERT_TRUE(Shown("GameField/TopBar/maingame"));
  EXPECT_EQ(Run("get event_1_02"), "1");
  EXPECT_EQ(Run("get event_1_num"), "1");
  Run("tap GameField/Board/Field/31");
  Run("tap GameField/Board/Field/31");
  Run("wait 2");
  EXPECT_NE(Run("get FairBoard"), "");
  // Stars of the event board buy its stalls; each pays points at once and
  // then every hour.
  Run("set FairCoins 20");
  Run("set TutorialRenovationPlay 1");
  Run("wait 1");
  ASSERT_EQ(Run("tap GameField/BottomBar/map"), "ok");  // its notification opens the renovation
  Run("wait 1");
  ASSERT_EQ(Run("tap GameField/Renovation/fair/paintbrush_1/paint/yes"), "ok");
  Run("wait 1");
  ASSERT_EQ(Run("tap GameField/Renovation/frame_1/accept"), "ok");
  Run("wait 1");
  ASSERT_EQ(Run("tap GameField/Renovation/fair/paintbrush_2/paint/yes"), "ok");
  Run("wait 1");
  ASSERT_EQ(Run("tap GameField/Renovation/frame_2/button1"), "ok");
  ASSERT_EQ(Run("tap GameField/Renovation/frame_2/accept"), "ok");
  Run("wait 1");
  EXPECT_EQ(Run("get FairExp"), "20");
  EXPECT_EQ(Run("get FairCoins"), "0");
  EXPECT_EQ(Run("get fair_2"), "1,1,1,0,");
  EXPECT_EQ(Run("get fair_upgrades"), "2");
  ASSERT_EQ(Run("tap GameField/BottomBar/renovationBack"), "ok");
  Run("wait 1");
  ASSERT_EQ(Run("tap GameField/TopBar/maingame"), "ok");
  Run("wait 3");
  EXPECT_FALSE(Shown("GameField/TopBar/maingame"));
  EXPECT_EQ(MainBoardKeys(), mainBefore);
  // Back in the story: its location comes back beneath the main board.
  for (int i = 0; i < 50 && !StoryLocationShown(); ++i) Run("wait 0.1");
  EXPECT_TRUE(StoryLocationShown());
  EXPECT_EQ(Run("get OverrideLocation"), "office");

  // Sunday noon, a restart: the two stalls earned 60 hours' worth at 10 an
  // hour each, shown once; the chosen stall looks as it was chosen.
  Start(On(2027, 1, 10, 12));
  PassTheRush();
  ASSERT_TRUE(Shown("GameField/TheFair_fair/frame/revenue"));
  const int sunday = std::stoi(Run("get FairExp"));
  EXPECT_GE(sunday, 20 + 2 * 595);
  EXPECT_LE(sunday, 20 + 2 * 600);
  EXPECT_EQ(TextAt("GameField/TheFair_fair/frame/revenue/earnings"), "+" + std::to_string(sunday - 20));
  Run("tap GameField/TheFair_fair/frame/revenue/closeRevenue");
  Run("tap GameField/TheFair_fair/frame/letsgo");
  Run("wait 3");
  Run("set FairMapNotification 0");
  Run("tap GameField/BottomBar/map");
  Run("wait 1");
  Run("tap GameField/RenovateButton/button");
  Run("wait 1");
  EXPECT_TRUE(Shown("GameField/Renovation/fair/2/variant1"));
  EXPECT_FALSE(Shown("GameField/Renovation/fair/2/deactivate"));
  Run("tap GameField/BottomBar/renovationBack");
  Run("tap GameField/TopBar/maingame");
  Run("wait 3");
  EXPECT_EQ(MainBoardKeys(), mainBefore);

  // Monday: over. The participant's window offers the claim; it pays once.
  Start(On(2027, 1, 11, 0, 0, 30));
  PassTheRush();
  ASSERT_TRUE(Shown("GameField/TheFair_fair/frame/scroll/content/rewards/claim"));
  EXPECT_TRUE(Shown("GameField/MessageBox"));
  const int points = std::stoi(Run("get FairExp"));
  EXPECT_GE(points, sunday + 12 * 20);  // and the hours since Sunday noon
  std::string error;
  const std::string config = CatalogueLoader::ReadFile(std::string(MC_CONTENT_DIR) + "/config/config.txt", &error);
  const auto ladder = text::Split(Backend::GetConfigFromString(config).Get("fairRewards", ""), ',');
  const auto reached = TheFair::Reached(ladder, points, 250);
  ASSERT_FALSE(reached.empty());
  Run("tap GameField/MessageBox/frame/okCenter");
  Run("wait 1");
  Run("tap GameField/TheFair_fair/frame/scroll/content/rewards/claim");
  Run("tap GameField/TheFair_fair/frame/scroll/content/rewards/claim");
  Run("key back");
  Run("wait 2");
  std::string inventory = ",bag_1";
  for (const auto& item : reached) inventory += "," + item;
  EXPECT_EQ(Run("get Inventory"), inventory);
  // Every key of the event is gone; the weeks played are kept.
  for (const auto& [key, value] : Keys()) {
    const std::string lower = text::ToLower(key);
    if (text::StartsWith(lower, "event_1_")) continue;
    EXPECT_EQ(lower.find("fair"), std::string::npos) << key << " = " << value;
  }
  EXPECT_EQ(Run("get event_1_num"), "1");
  auto mainAfter = MainBoardKeys();
  mainAfter["Inventory"] = mainBefore.at("Inventory");
  EXPECT_EQ(mainAfter, mainBefore);
  // Nothing opens again for this event.
  Run("wait 5");
  EXPECT_FALSE(Shown("GameField/TheFair_fair"));
}

TEST_F(EventScenario, ADeliveryRushFromStartToChest) {
  const DateTime first = On(2027, 2, 1, 9);
  Start(first);
  Run("set Lvl 4");
  Run("wait 6");
  EXPECT_EQ(Run("get DeliveryRushInfo"), "");  // not before a day of play
  // A day later: the rush starts five seconds after the game does.
  DateTime now = first.AddHours(25);
  Start(now);
  Run("wait 3");
  ASSERT_EQ(Run("get DeliveryRushInfo"), "1");
  EXPECT_EQ(Run("get DeliveryRushId"), "1");
  ASSERT_TRUE(Shown("GameField/DeliveryRush"));
  Run("tap GameField/DeliveryRush/frame/awesome");
  Run("wait 1");
  ASSERT_TRUE(Shown("GameField/DeliveryRushInfo"));
  EXPECT_EQ(TextAt("GameField/DeliveryRushInfo/frame/time"), "23h 59m");
  int stars = std::stoi(Run("get Coins").empty() ? "0" : Run("get Coins"));
  for (int k = 0; k < 5; ++k) {
    const auto order = text::Split(Run("get DeliveryRushOrder"), ',');
    // 3, 4, 5, 6 and 6 items, or every candidate when the level offers fewer
    // (the unit tests count them).
    ASSERT_FALSE(order.empty()) << k;
    ASSERT_LE(order.size(), std::min<std::size_t>(k + 3, 6)) << k;
    const int reward = std::stoi(Run("get DeliveryRushOrderReward"));
    // The player brings the items to the board (a restart an hour later
    // lays the stored board out again).
    std::string board;
    for (std::size_t i = 0; i < order.size(); ++i) board += std::to_string(i) + ",0," + order[i] + ",0,0,;";
    Run("set Board " + board);
    now = now.AddHours(1);
    Start(now);
    Run("wait 1");
    const std::string rush = PathOf("deliveryRushPlay");
    ASSERT_NE(rush, "") << k;
    ASSERT_TRUE(Shown(rush + "/checkmark")) << k;
    ASSERT_EQ(Run("tap " + rush), "ok");
    Run("wait 1");
    ASSERT_TRUE(Shown("GameField/DeliveryRushInfo/frame/send")) << k;
    EXPECT_EQ(TextAt("GameField/DeliveryRushInfo/frame/stageBar/stageProgress"), std::to_string(k) + "/5");
    ASSERT_EQ(Run("tap GameField/DeliveryRushInfo/frame/send"), "ok");
    Run("wait 1");
    stars += reward;
    EXPECT_EQ(Run("get Coins"), std::to_string(stars));
    EXPECT_EQ(Run("get DeliveryRushOrderNumber"), std::to_string(k + 1));
    for (const auto& item : order) EXPECT_EQ(Run("get Board").find("," + item + ","), std::string::npos) << item;
  }
  ASSERT_TRUE(Shown("GameField/DeliveryRushInfo/frame/claimWindow"));
  EXPECT_EQ(Run("get DeliveryRushInfo"), "");
  EXPECT_NE(Run("get DeliveryRushCooldown"), "");
  Run("tap GameField/DeliveryRushInfo/frame/claimWindow/claim");
  Run("wait 1");
  EXPECT_EQ(Run("get Inventory"), ",treasurechest");
  EXPECT_EQ(PathOf("deliveryRushPlay"), "");
  // The pause: nothing for twelve hours, then the next rush.
  Start(now.AddHours(11));
  Run("wait 7");
  EXPECT_EQ(Run("get DeliveryRushInfo"), "");
  Start(now.AddHours(12).AddMinutes(1));
  Run("wait 7");
  EXPECT_EQ(Run("get DeliveryRushInfo"), "1");
  EXPECT_EQ(Run("get DeliveryRushId"), "2");
  EXPECT_EQ(Run("get DeliveryRushOrderNumber"), "0");
}

TEST_F(EventScenario, TheRushChestWaitsForItsClaimAcrossARestart) {
  const DateTime first = On(2027, 2, 1, 9);
  Start(first);
  Run("set Lvl 4");
  DateTime now = first.AddHours(25);
  Start(now);
  Run("wait 3");
  ASSERT_EQ(Run("get DeliveryRushInfo"), "1");
  Run("tap GameField/DeliveryRush/frame/awesome");
  Run("wait 1");
  for (int k = 0; k < 5; ++k) {
    const auto order = text::Split(Run("get DeliveryRushOrder"), ',');
    std::string board;
    for (std::size_t i = 0; i < order.size(); ++i) board += std::to_string(i) + ",0," + order[i] + ",0,0,;";
    Run("set Board " + board);
    now = now.AddMinutes(10);
    Start(now);
    Run("wait 1");
    const std::string rush = PathOf("deliveryRushPlay");
    ASSERT_NE(rush, "") << k;
    ASSERT_EQ(Run("tap " + rush), "ok");
    Run("wait 1");
    ASSERT_EQ(Run("tap GameField/DeliveryRushInfo/frame/send"), "ok") << k;
    Run("wait 1");
  }
  ASSERT_TRUE(Shown("GameField/DeliveryRushInfo/frame/claimWindow/claim"));
  // The game closes before the claim; the chest waits for it.
  Start(now.AddMinutes(30));
  Run("wait 1");
  const std::string rush = PathOf("deliveryRushPlay");
  ASSERT_NE(rush, "");
  EXPECT_TRUE(Shown(rush + "/checkmark"));
  EXPECT_EQ(TextAt(rush + "/label"), EnglishText("claim"));
  ASSERT_EQ(Run("tap " + rush), "ok");
  Run("wait 1");
  ASSERT_TRUE(Shown("GameField/DeliveryRushInfo/frame/claimWindow/claim"));
  // Closing without claiming gives nothing yet and keeps the chest waiting.
  ASSERT_EQ(Run("tap GameField/DeliveryRushInfo/frame/close"), "ok");
  Run("wait 1");
  EXPECT_EQ(Run("get Inventory"), "");
  ASSERT_EQ(Run("tap " + rush), "ok");
  Run("wait 1");
  ASSERT_EQ(Run("tap GameField/DeliveryRushInfo/frame/claimWindow/claim"), "ok");
  Run("wait 1");
  EXPECT_EQ(Run("get Inventory"), ",treasurechest");
  EXPECT_EQ(Run("get DeliveryRushClaim"), "");
  EXPECT_EQ(PathOf("deliveryRushPlay"), "");
  // No second chest from the same rush.
  Start(now.AddHours(1));
  Run("wait 1");
  EXPECT_EQ(PathOf("deliveryRushPlay"), "");
  EXPECT_EQ(Run("get Inventory"), ",treasurechest");
}

TEST_F(EventScenario, ACafeRenovationSurvivesARestart) {
  const DateTime day = On(2027, 3, 3, 10);
  Start(day);
  Run("set TutorialRenovationPlay 1");
  // The location view (a story location), then the renovation view; the
  // stars come after, or the map's notice would open the story's tasks.
  ASSERT_EQ(Run("location office"), "ok");
  Run("set Coins 70");
  Run("set Gems 30");
  ASSERT_EQ(Run("tap GameField/RenovateButton/button"), "ok");
  Run("wait 1.5");
  ASSERT_EQ(Run("tap GameField/Renovation/cafe1/paintbrush_floor/paint/yes"), "ok");
  Run("wait 1");
  ASSERT_EQ(Run("tap GameField/Renovation/frame_floor/button1"), "ok");
  ASSERT_EQ(Run("tap GameField/Renovation/frame_floor/accept"), "ok");
  Run("wait 1");
  EXPECT_EQ(Run("get cafe1_floor"), "1,1,1,0,");
  EXPECT_EQ(Run("get Coins"), "20");
  EXPECT_EQ(Run("get Gems"), "13");
  // The counter needed the floor: its offer shows now.
  EXPECT_TRUE(Shown("GameField/Renovation/cafe1/paintbrush_counter/paint"));
  Run("tap GameField/BottomBar/renovationBack");
  Run("wait 1");
  // Another day, another start: the cafe is as it was left, in the board's
  // backdrop and in the renovation view.
  Start(day.AddDays(1));
  EXPECT_TRUE(Shown("GameField/Renovation/cafe1/floor/variant1"));
  EXPECT_FALSE(Shown("GameField/Renovation/cafe1/floor/deactivate"));
  ASSERT_EQ(Run("location office"), "ok");
  ASSERT_EQ(Run("tap GameField/RenovateButton/button"), "ok");
  Run("wait 1.5");
  EXPECT_TRUE(Shown("GameField/Renovation/cafe1/floor/variant1"));
  EXPECT_TRUE(Shown("GameField/Renovation/cafe1/paintbrush_floor/paint/checkmark"));
  EXPECT_EQ(Run("get cafe1_floor"), "1,1,1,0,");
}

}  // namespace
}  // namespace mc::testing
