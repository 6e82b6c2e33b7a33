// Event boards: the event scene's controller takes over from the main
// board's and hands back, the main board's state untouched, and the wipe of
// an event played at the moment is final.
#include "events_test_support.h"

namespace mc::testing {
namespace {

class EventBoardsTest : public EventsTest {};

std::vector<std::pair<std::string, std::string>> MainKeys() {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [k, v] : Platform::Get().prefs->All()) {
    if (k == "PlayerPrefs" || k.rfind("Fair", 0) == 0 || k.rfind("Found", 0) == 0 || k == "Energy") continue;
    out.emplace_back(k, v.isInt ? std::to_string(v.i) : v.s);
  }
  return out;
}

TEST_F(EventBoardsTest, TheEventBoardTakesOverAndHandsBack) {
  Serve(Utc(2027, 1, 8, 12), SampleConfig());
  Backend::SetInt("Lvl", 4);
  GameField* mainBoard = Build();
  ASSERT_EQ(GameField::instance.get(), mainBoard);
  Put("book_2");
  mainBoard->Save();
  Backend::SetString("Inventory", ",bag_1");
  Backend::SetInt("Coins", 3);
  const auto before = MainKeys();
  const std::string board = Backend::GetString("Board", "");
  ASSERT_FALSE(board.empty());

  Ref<GameField> oldMain(mainBoard);
  GameField* fair = Build("fair");
  EXPECT_FALSE(oldMain);  // the main controller stepped down
  ASSERT_EQ(GameField::instance.get(), fair);
  EXPECT_EQ(fair->boardPrefix, "Fair");
  EXPECT_EQ(fair->boardConfig, "fair");
  ASSERT_TRUE(fair->TileAt(3 + 7 * 4));
  EXPECT_EQ(fair->TileAt(3 + 7 * 4)->name(), "tent_1");  // the fair's starting board
  EXPECT_TRUE(ShownAt("GameField/TopBar/maingame"));
  // Play on the event board: its keys carry its prefix.
  Put("balloon_1");
  fair->Save();
  Backend::SetInt("FairExp", 120);
  EXPECT_NE(Backend::GetString("FairBoard", ""), "");
  // The top bar's counters open the event's own window.
  Press("GameField/TopBar/Lvl");
  Frames(10);
  EXPECT_TRUE(ShownAt("GameField/TheFair_fair"));

  Ref<GameField> oldFair(fair);
  GameField* back = Build();
  EXPECT_FALSE(oldFair);
  ASSERT_EQ(GameField::instance.get(), back);
  EXPECT_EQ(Backend::GetString("Board", ""), board);
  EXPECT_EQ(MainKeys(), before);
  EXPECT_EQ(back->BoardText(), board);
  EXPECT_NE(board.find("book_2"), std::string::npos);
  EXPECT_EQ(Backend::GetInt("FairExp", 0), 120);  // the event goes on
}

TEST_F(EventBoardsTest, AWipeOfTheEventBeingPlayedIsFinal) {
  Serve(Utc(2027, 1, 11, 9), SampleConfig());
  Build();
  GameField* fair = Build("fair");
  Put("balloon_1");
  fair->Save();
  Backend::SetInt("FairEvent", 1);
  EventBoards::WipeEvent("Fair");
  EXPECT_FALSE(Backend::HasKey("FairBoard"));
  EXPECT_FALSE(fair->enabled);  // the wiped board stops its frame work
  // A save on its way out (a flight landing) writes the board once more...
  fair->Save();
  EXPECT_TRUE(Backend::HasKey("FairBoard"));
  // ...and the hand-over takes it away again.
  Build();
  EXPECT_FALSE(Backend::HasKey("FairBoard"));
  EXPECT_EQ(GameField::instance->boardPrefix, "");
  // An empty prefix wipes nothing.
  Backend::SetInt("Exp", 5);
  EventBoards::WipeEvent("");
  EXPECT_EQ(Backend::GetInt("Exp", 0), 5);
}

TEST_F(EventBoardsTest, AnEventThatEndsOnItsBoardIsClaimedThereAndLeft) {
  Serve(Utc(2027, 1, 10, 23, 59, 50), SampleConfig());
  Backend::SetInt("Lvl", 4);
  Backend::SetString("Inventory", ",bag_1");
  Build();
  GameField* fair = Build("fair");
  Put("balloon_1");
  fair->Save();
  Backend::SetInt("FairExp", 600);
  Frames(200);  // past the first seconds of the app, still Sunday
  EXPECT_EQ(Backend::GetInt("FairEvent", 0), 1);
  auto* window = Find<TheFair>("GameField/TheFair_fair");
  ASSERT_TRUE(window && window->onlyClose);
  EXPECT_FALSE(window->visible());
  Later(20);  // Monday
  Frames(30);
  ASSERT_TRUE(window->visible());
  EXPECT_FALSE(ShownAt("GameField/TheFair_fair/frame/letsgo"));
  ASSERT_TRUE(ShownAt("GameField/TheFair_fair/frame/scroll/content/rewards/claim"));
  Find<Button>("GameField/MessageBox/frame/okCenter")->Click();
  Press("GameField/TheFair_fair/frame/scroll/content/rewards/claim");
  EXPECT_EQ(Backend::GetString("Inventory", ""), ",bag_1,shelf_3,book_3");  // the main board's
  EXPECT_FALSE(Backend::HasKey("FairBoard"));
  EXPECT_FALSE(Backend::HasKey("FairExp"));
  EXPECT_FALSE(fair->enabled);  // it waits for the main scene
  Build();
  EXPECT_EQ(GameField::instance->boardPrefix, "");
  EXPECT_FALSE(Backend::HasKey("FairBoard"));
}

TEST_F(EventBoardsTest, TheChristmasBoardIsPlayable) {
  Serve(Utc(2026, 12, 25, 12), SampleConfig());
  Backend::SetInt("Lvl", 4);
  Build();
  GameField* xmas = Build("christmas");
  EXPECT_EQ(xmas->boardPrefix, "Christmas");
  ASSERT_TRUE(xmas->TileAt(3 + 7 * 4));
  EXPECT_EQ(xmas->TileAt(3 + 7 * 4)->name(), "christmashouse_1");
  auto* eb = Find<EventButton>("GameField/BottomBar/EventButton_christmas");
  ASSERT_TRUE(eb);
  EXPECT_TRUE(eb->ThisWeekEvent());
  EXPECT_TRUE(eb->inEventButton);
  Frames(20);
  EXPECT_TRUE(ShownAt("GameField/BottomBar/EventButton_christmas/button"));
  EXPECT_EQ(Backend::GetInt("ChristmasEvent", 0), 1);
}

}  // namespace
}  // namespace mc::testing
