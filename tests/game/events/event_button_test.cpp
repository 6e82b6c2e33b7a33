// The event button: announced and running states, the level gate, the
// participation key, the pop-ups, the reminders and the wipe.
#include <algorithm>

#include "engine/device/headless.h"
#include "events_test_support.h"
#include "tests/game/link_stand_ins.h"

namespace mc::testing {
namespace {

// Week 2 of 2027 is a fair week of the sample events.
const DateTime kThursday = Utc(2027, 1, 7, 23, 59, 30);
const std::string kBoardButton = "GameField/BottomBar/EventButton_fair_board";
const std::string kLocationButton = "GameField/EventButton_fair";

class EventButtonTest : public EventsTest {
 protected:
  EventButton* Button(const std::string& path = kBoardButton) { return Find<EventButton>(path); }
};

TEST_F(EventButtonTest, AnnouncedThenRunningWithTheTimeLeft) {
  Serve(kThursday, SampleConfig());
  Backend::SetInt("Lvl", 4);
  Build();
  Frames(30);
  ASSERT_TRUE(ShownAt(kBoardButton + "/button"));
  EXPECT_TRUE(ShownAt(kBoardButton + "/button/inactive"));
  EXPECT_FALSE(ShownAt(kBoardButton + "/button/active"));
  EXPECT_EQ(TextAt(kBoardButton + "/button/inactive/plate/timerto"), "30s");
  EXPECT_FALSE(Backend::HasKey("FairEvent"));
  // The location view's button belongs to the other mode.
  EXPECT_FALSE(ShownAt(kLocationButton + "/button"));
  Later(31);
  Frames(15);
  EXPECT_TRUE(ShownAt(kBoardButton + "/button/active"));
  EXPECT_EQ(TextAt(kBoardButton + "/button/active/plate/timer"), "2d 23h");
  EXPECT_EQ(Backend::GetInt("FairEvent", 0), 1);
  // The event window opens once by itself when the offers latch is set.
  Seconds(5);
  auto* fair = Find<TheFair>("GameField/TheFair_fair");
  ASSERT_TRUE(fair);
  EXPECT_TRUE(fair->visible());
  EXPECT_TRUE(EventButton::theFairEventShown);
  EXPECT_TRUE(ShownAt("GameField/TheFair_fair/frame/letsgo"));
  EXPECT_TRUE(ShownAt("GameField/TheFair_fair/frame/endinObj"));
  fair->CloseWindow();
  Seconds(3);
  EXPECT_FALSE(fair->visible());
}

TEST_F(EventButtonTest, TheParticipationKeyIsWrittenOnce) {
  Serve(Utc(2027, 1, 8, 12), SampleConfig());
  Build();
  Frames(5);
  ASSERT_EQ(Backend::GetInt("FairEvent", 0), 1);
  const std::string mirror = Platform::Get().prefs->GetString("PlayerPrefs", "");
  auto& prefs = static_cast<MemoryPrefs&>(*platform_.prefs);
  const std::size_t writes = prefs.writes;
  Frames(120);  // ten refreshes
  EXPECT_EQ(prefs.writes, writes);
  EXPECT_EQ(Platform::Get().prefs->GetString("PlayerPrefs", ""), mirror);
}

TEST_F(EventButtonTest, TheLocationsButtonsAndPopUpsWaitForAStoryScene) {
  Serve(Utc(2027, 1, 8, 12), SampleConfig());
  Backend::SetInt("Lvl", 4);
  Build();
  StoryStandIn story;
  story.playsAScene = true;
  f->SetMode(GameField::kLocationMode);
  const std::string buttons[] = {kLocationButton + "/button", "GameField/LocationsButton/button",
                                 "GameField/RenovateButton/button"};
  // A running event would open its window by itself after a few seconds.
  Seconds(8);
  auto* fair = Find<TheFair>("GameField/TheFair_fair");
  ASSERT_TRUE(fair);
  EXPECT_FALSE(fair->visible());
  for (const auto& b : buttons) EXPECT_FALSE(ShownAt(b)) << b;
  story.playsAScene = false;
  Seconds(2);
  for (const auto& b : buttons) EXPECT_TRUE(ShownAt(b)) << b;
  EXPECT_TRUE(fair->visible());
}

TEST_F(EventButtonTest, TheLevelGateAndTheWeeks) {
  Serve(Utc(2027, 1, 8, 12), SampleConfig());
  struct Case { int lvl; const char* minLvl; bool reached; };
  const Case cases[] = {{3, "", false}, {4, "", true}, {9, "", true}, {1, "MinLvlForEvent = 2", true},
                        {0, "MinLvlForEvent = 2", false}};
  for (const auto& c : cases) {
    backend->remoteConfig = Backend::GetConfigFromString(SampleConfig(c.minLvl));
    Backend::SetInt("Lvl", c.lvl);
    EXPECT_EQ(EventButton::LvlReached(), c.reached) << c.lvl << " " << c.minLvl;
  }
  Build();
  // Christmas weeks belong to the other event; configuration moves the weeks.
  auto* fair = Button();
  auto* christmas = Button("GameField/BottomBar/EventButton_christmas_board");
  ASSERT_TRUE(fair && christmas);
  EXPECT_TRUE(fair->ThisWeekEvent());
  EXPECT_FALSE(christmas->ThisWeekEvent());
  Later(7 * 86400.0 * 26);  // half a year on, still a Friday
  EXPECT_TRUE(fair->ThisWeekEvent());
  backend->remoteConfig = Backend::GetConfigFromString(SampleConfig("fairExcludeWeeks = 28"));
  fair->Start();
  EXPECT_EQ(EventButton::CurrentWeek(), 28);
  EXPECT_FALSE(fair->ThisWeekEvent());
}

TEST_F(EventButtonTest, RemindersFireAtTheEventsStartAndEndWhateverTheDeviceClock) {
  // The device clock is two weeks and a time zone away from the server.
  device().clockStart = DateTime::FromCivil(2026, 12, 23, 7, 13, 0, DateTimeKind::Local);
  Serve(Utc(2027, 1, 7, 12), SampleConfig());
  Backend::SetInt("NotificationsInit", 1);
  Backend::SetInt("Energy", 100);
  Build();
  auto& sent = static_cast<HeadlessNotifications&>(*platform_.notifications);
  auto hearts = [&] {
    std::vector<ScheduledNotification> out;
    for (const auto& n : sent.scheduled)
      if (n.smallIcon == "Heart") out.push_back(n);
    return out;
  };
  engine_.SetPaused(true);
  auto announced = hearts();
  ASSERT_EQ(announced.size(), 2u);  // the board's own button sends nothing
  EXPECT_NEAR(announced[0].delaySeconds, 12 * 3600.0, 1);              // Friday 00:00
  EXPECT_NEAR(announced[1].delaySeconds, (12 + 72 - 3) * 3600.0, 1);   // Monday 00:00 less 3 hours
  EXPECT_EQ(announced[0].title, "The Fair");
  EXPECT_EQ(announced[0].text, LocalizationLoader::Localize("notification_fair_start"));
  EXPECT_EQ(announced[1].text, LocalizationLoader::Localize("notification_fair_end"));
  engine_.SetPaused(false);
  sent.CancelAll();
  // While it runs: the end only.
  Later(36 * 3600.0);  // Saturday 00:00
  engine_.SetPaused(true);
  auto running = hearts();
  ASSERT_EQ(running.size(), 1u);
  EXPECT_NEAR(running[0].delaySeconds, (48 - 3) * 3600.0, 1);
  engine_.SetPaused(false);
  sent.CancelAll();
  // The developer's "as soon as possible": ten seconds on the device clock.
  EventButton::sendNotificationASAP = true;
  Button(kLocationButton)->SendNotifications();
  auto asap = hearts();
  ASSERT_EQ(asap.size(), 2u);
  EXPECT_NEAR(asap[0].delaySeconds, 10, 0.5);
  EXPECT_NEAR(asap[1].delaySeconds, 10 + 69 * 3600.0, 0.5);
  // Without notifications switched on there are none.
  sent.CancelAll();
  Backend::DeleteKey("NotificationsInit");
  Button(kLocationButton)->SendNotifications();
  EXPECT_TRUE(hearts().empty());
}

TEST_F(EventButtonTest, TheWipeTakesTheEventsKeysAndNoOthers) {
  Serve(Utc(2027, 1, 11, 9), SampleConfig());
  Build();
  for (const char* k : {"FairExp", "FairBoard", "FairCoins", "fair_1", "fair+1_time", "FairEvent"})
    Backend::SetString(k, "1");
  for (const char* k : {"Exp", "Board", "Coins", "event_1_02", "Inventory", "ChristmasExp"})
    Backend::SetString(k, "kept");
  EventButton* eb = Button();
  eb->keysToClear = {"FairTutorial", "EventBonus"};
  Backend::SetInt("EventBonus", 3);
  eb->DeactiveButton();
  for (const char* k : {"FairExp", "FairBoard", "FairCoins", "fair_1", "fair+1_time", "FairEvent", "EventBonus"})
    EXPECT_FALSE(Backend::HasKey(k)) << k;
  for (const char* k : {"Exp", "Board", "Coins", "event_1_02", "Inventory", "ChristmasExp"})
    EXPECT_EQ(Backend::GetString(k, ""), "kept") << k;
  EXPECT_FALSE(ShownAt(kBoardButton + "/button"));
  // A button without a board prefix never wipes the game.
  eb->boardPrefix = "";
  Log::ClearCaptured();
  eb->DeactiveButton();
  EXPECT_EQ(Backend::GetString("Board", ""), "kept");
  EXPECT_EQ(Backend::GetString("Exp", ""), "kept");
  const auto& lines = Log::Captured();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("no board prefix") != std::string::npos; }));
}

}  // namespace
}  // namespace mc::testing
