// Advert scheduling and the provider-less advert service.
#include "game/adverts/ad_manager.h"
#include "game/adverts/ad_schedule.h"
#include "game/services/stored_time.h"
#include "screen_test_support.h"

namespace mc {
namespace {

// Checks when an advert may be shown and how long the pause after one lasts, by storing times
// relative to the test clock and reading back what the schedule wrote. GameStart holds the first
// start and NextAd the earliest moment for the next advert, so a test sets GameStart before it
// measures a pause, and NextAdIn needs a stored NextAd. The advert manager is tested apart from
// this fixture, as it needs no clock.
class AdScheduleTest : public testing::ScreenTest {
 protected:
  void StartedHoursAgo(double h) { WriteStoredTime("GameStart", Now().AddHours(-h)); }
  double NextAdIn() { return ReadStoredTime("NextAd")->SecondsSince(Now()); }
};

TEST_F(AdScheduleTest, FirstAdWaitsTwentyFourHours) {
  EXPECT_FALSE(AdSchedule::CanShowAd());  // no first start known
  StartedHoursAgo(23);
  EXPECT_FALSE(AdSchedule::CanShowAd());
  StartedHoursAgo(24);
  EXPECT_TRUE(AdSchedule::CanShowAd());
  WriteStoredTime("NextAd", Now().AddSeconds(30));
  EXPECT_FALSE(AdSchedule::CanShowAd());
  WriteStoredTime("NextAd", Now());
  EXPECT_TRUE(AdSchedule::CanShowAd());
}

TEST_F(AdScheduleTest, BrokenStampsReadAsMissing) {
  Backend::SetString("GameStart", "yesterday");
  EXPECT_FALSE(AdSchedule::CanShowAd());
  EXPECT_TRUE(Log::Contains("GameStart"));
  StartedHoursAgo(30);
  Backend::SetString("NextAd", "");
  EXPECT_TRUE(AdSchedule::CanShowAd());
}

TEST_F(AdScheduleTest, PauseShortensOverTheFirstDays) {
  struct Case { double hours; int pause; };
  // The cases sit on both sides of each bound: 47.9 hours still gives 90 seconds, 48 already gives
  // 60, and 72 gives 45.
  for (Case c : {Case{0, 90}, Case{47.9, 90}, Case{48, 60}, Case{71, 60}, Case{72, 45}, Case{500, 45}}) {
    StartedHoursAgo(c.hours);
    AdSchedule::ResetAdTimer();
    EXPECT_NEAR(NextAdIn(), c.pause, 1e-3) << c.hours;
  }
}

TEST_F(AdScheduleTest, FinishedAdvertsRestartThePause) {
  StartedHoursAgo(60);
  AdSchedule::ItFinish();
  AdSchedule::ItFinish();
  EXPECT_EQ(Backend::GetInt("it_finish"), 2);
  EXPECT_NEAR(NextAdIn(), 60, 1e-3);
  // With the old stamp gone, the 60 seconds read below can only come from RvFinish, which leaves
  // the it_finish count at 2.
  Backend::DeleteKey("NextAd");
  AdSchedule::RvFinish();
  EXPECT_EQ(Backend::GetInt("it_finish"), 2);
  EXPECT_NEAR(NextAdIn(), 60, 1e-3);
}

TEST(AdManager, NeverReadyAndReportsNotWatchedAtOnce) {
  AdManager::ClearRequests();
  EXPECT_FALSE(AdManager::IsAdReady("rewardedVideo"));
  EXPECT_FALSE(AdManager::IsAdReady("video"));
  int calls = 0;
  bool result = true;
  AdManager::ShowAd("rewardedVideo", [&](bool ok) { ++calls; result = ok; });
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(result);
  AdManager::ShowAd("video", nullptr);
  EXPECT_EQ(AdManager::requests(), (std::vector<std::string>{"rewardedVideo", "video"}));
}

}  // namespace
}  // namespace mc
