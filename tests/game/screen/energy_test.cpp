// Energy recharge, unlimited energy and purchase prices.
#include "game/customers/energy_recharge.h"
#include "game/services/stored_time.h"
#include "screen_test_support.h"

namespace mc {
namespace {

// Checks how energy refills over time and how a period of unlimited energy replaces the number on
// the top bar. The fixture wires an EnergyRecharge to bare objects, so a test can read the timer,
// the sign and the number directly. State lives in the stored keys Energy, EnergyStart and
// UnlimEnergy; the tests write these, move the clock if needed, and call Recharge, UpdateUnlimited
// or Tick themselves. The last two tests cover the price and time formatting functions alone.
class EnergyTest : public testing::ScreenTest {
 protected:
  EnergyTest() {
    GameObject* bar = GameObject::Create("TopBar");
    recharge = bar->AddComponent<EnergyRecharge>();
    timer = GameObject::Create("timer", bar);
    timerText = timer->AddComponent<Text>();
    infinity = GameObject::Create("unlimited", bar);
    number = GameObject::Create("energy", bar);
    recharge->timer = timer;
    recharge->timerText = timerText;
    recharge->unlimited = infinity;
    recharge->energyNumber = number;
  }
  // Seconds since the running slot began. The stored time is dereferenced unchecked, so
  // EnergyStart must be present and readable when this is called.
  double StartAge() { return Now().SecondsSince(*ReadStoredTime("EnergyStart")); }

  EnergyRecharge* recharge;
  GameObject *timer, *infinity, *number;
  Text* timerText;
};

TEST_F(EnergyTest, LongAbsenceRefillsOnePointPerFrame) {
  Backend::SetInt("Energy", 98);
  // A point takes 120 s, and each call grants one and moves the start on by that much: 250 s of
  // age becomes 130, then 10. The remainder is kept, not lost. Once energy is at 100, the next
  // call deletes the start and hides the timer.
  WriteStoredTime("EnergyStart", Now().AddSeconds(-250));
  recharge->Recharge();
  EXPECT_EQ(Backend::GetInt("Energy"), 99);
  EXPECT_NEAR(StartAge(), 130, 1e-3);
  recharge->Recharge();
  EXPECT_EQ(Backend::GetInt("Energy"), 100);
  EXPECT_NEAR(StartAge(), 10, 1e-3);
  recharge->Recharge();
  EXPECT_EQ(Backend::GetInt("Energy"), 100);
  EXPECT_FALSE(Backend::HasKey("EnergyStart"));
  EXPECT_FALSE(timer->activeSelf());
}

TEST_F(EnergyTest, MissingStartBeginsASlotAndTimerCountsDown) {
  Backend::SetInt("Energy", 50);
  recharge->Recharge();
  ASSERT_TRUE(Backend::HasKey("EnergyStart"));
  EXPECT_NEAR(StartAge(), 0, 1e-3);
  // 10.5 s into a slot of 120 s leaves 109.5 s, which is shown rounded down as 01:49.
  AdvanceClock(10.5);
  recharge->Recharge();
  EXPECT_TRUE(timer->activeSelf());
  EXPECT_EQ(timerText->text, "01:49");
  EXPECT_EQ(Backend::GetInt("Energy"), 50);
}

TEST_F(EnergyTest, BrokenStartRestartsTheSlotWithALogLine) {
  Backend::SetInt("Energy", 50);
  // An unreadable start must not grant points; it is replaced by the current time and the key is
  // named in the log.
  Backend::SetString("EnergyStart", "12x");
  recharge->Recharge();
  EXPECT_EQ(Backend::GetInt("Energy"), 50);
  ASSERT_TRUE(ReadStoredTime("EnergyStart"));
  EXPECT_NEAR(StartAge(), 0, 1e-3);
  EXPECT_TRUE(Log::Contains("EnergyStart"));
}

TEST_F(EnergyTest, AboveFullNoRechargeNoTimer) {
  Backend::SetInt("Energy", 120);
  // 500 s would be worth four points, so the unchanged 120 proves that energy above full neither
  // grows nor is cut back to 100.
  WriteStoredTime("EnergyStart", Now().AddSeconds(-500));
  timer->SetActive(true);
  recharge->Tick();
  EXPECT_EQ(Backend::GetInt("Energy"), 120);
  EXPECT_FALSE(Backend::HasKey("EnergyStart"));
  EXPECT_FALSE(timer->activeSelf());
}

TEST_F(EnergyTest, UnlimitedEnergyShowsMinutesAndSeconds) {
  Backend::SetInt("Energy", 100);
  // 3665 s are shown as 61:05, since the minutes run past 59 instead of turning into hours. Energy
  // is full here, so the visible timer can only belong to the unlimited period.
  WriteStoredTime("UnlimEnergy", Now().AddSeconds(61 * 60 + 5));
  recharge->Tick();
  EXPECT_TRUE(infinity->activeSelf());
  EXPECT_FALSE(number->activeSelf());
  EXPECT_TRUE(timer->activeSelf());
  EXPECT_EQ(timerText->text, "61:05");
}

TEST_F(EnergyTest, PassedUnlimitedEnergyIsDeletedThenHidden) {
  Backend::SetInt("Energy", 100);
  WriteStoredTime("UnlimEnergy", Now().AddSeconds(-1));
  infinity->SetActive(true);
  // The first call removes the passed end; the sign and the number are checked only after the
  // second call, which finds no key.
  recharge->UpdateUnlimited();
  EXPECT_FALSE(Backend::HasKey("UnlimEnergy"));
  recharge->UpdateUnlimited();
  EXPECT_FALSE(infinity->activeSelf());
  EXPECT_TRUE(number->activeSelf());
}

TEST_F(EnergyTest, EachPartOfTheCounterIsSetOnceAFrame) {
  // Below full a recharge counts on beneath the unlimited time; at full
  // none does. Either way the frames of the period change nothing shown,
  // and the frame it ends in swaps the sign for the number at once.
  for (int points : {40, 100}) {
    SCOPED_TRACE(points);
    Backend::SetInt("Energy", points);
    WriteStoredTime("UnlimEnergy", Now().AddSeconds(30));
    recharge->Tick();
    // The version of the object tree serves as a change detector: if a frame hid and showed a part
    // again, the version would move even though the final state looked right.
    const auto tree = GameObject::treeVersion();
    for (int frame = 0; frame < 3; ++frame) {
      AdvanceClock(1);
      recharge->Tick();
    }
    EXPECT_EQ(GameObject::treeVersion(), tree);
    EXPECT_TRUE(infinity->activeSelf());
    EXPECT_FALSE(number->activeSelf());
    EXPECT_TRUE(timer->activeSelf());
    EXPECT_EQ(timerText->text, "00:27");
    // 3 s have already passed, so 27 more reach the end of the 30 s exactly. The timer then stays
    // only for 40 points, where a recharge is still running.
    AdvanceClock(27);
    recharge->Tick();
    EXPECT_FALSE(Backend::HasKey("UnlimEnergy"));
    EXPECT_FALSE(infinity->activeSelf());
    EXPECT_TRUE(number->activeSelf());
    EXPECT_EQ(timer->activeSelf(), points < EnergyRecharge::kFullEnergy);
  }
}

TEST_F(EnergyTest, BrokenUnlimitedEndIsDropped) {
  Backend::SetString("UnlimEnergy", "soon");
  recharge->UpdateUnlimited();
  EXPECT_FALSE(Backend::HasKey("UnlimEnergy"));
  EXPECT_FALSE(infinity->activeSelf());
  EXPECT_TRUE(Log::Contains("UnlimEnergy"));
}

TEST(EnergyPrice, RisesByFiveUpToSixtyFive) {
  // The price is 25 + 5 × count, held at 65 from a count of 8 on.
  const int expected[] = {25, 30, 35, 40, 45, 50, 55, 60, 65, 65, 65};
  for (int count = 0; count < 11; ++count) EXPECT_EQ(EnergyPriceFor(count), expected[count]) << count;
}

TEST(FormatMinSec, TwoDigitsEach) {
  EXPECT_EQ(FormatMinSec(0), "00:00");
  EXPECT_EQ(FormatMinSec(119), "01:59");
  EXPECT_EQ(FormatMinSec(3665), "61:05");
  EXPECT_EQ(FormatMinSec(-3), "00:00");
}

}  // namespace
}  // namespace mc
