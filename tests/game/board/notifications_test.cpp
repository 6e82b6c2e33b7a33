// Reminders scheduled when the game goes to the background.
#include "tests/game/board/board_test_support.h"

#include "game/board/tile.h"

namespace mc::test {
namespace {

class NotificationsTest : public BoardTest {
 protected:
  HeadlessNotifications& notes() { return static_cast<HeadlessNotifications&>(*platform_.notifications); }
  void Recharging(int index, double minutesLeft) {
    Tile* t = Place("gen_1", index);
    t->currentEnergy = 0;
    t->rechargeEnd = ServerNow().AddMinutes(minutesLeft).ToStamp();
    t->StartRecharge();
  }
};

TEST_F(NotificationsTest, EnergyAndEveryRechargingGeneratorGetTheirOwnReminder) {
  StartEmptyBoard();
  Backend::SetInt("NotificationsInit", 1);
  Backend::SetInt("Energy", 99);
  Recharging(3, 5);
  Recharging(10, 1);
  Recharging(20, 30);
  Place("gen_1", 30);  // full: no reminder
  engine_->SetPaused(true);
  ASSERT_EQ(notes().scheduled.size(), 4u);
  // Energy 99: one point of 120 seconds.
  EXPECT_NEAR(notes().scheduled[0].delaySeconds, 120, 1);
  EXPECT_EQ(notes().scheduled[0].smallIcon, "Event");
  // Generators in cell order, each at its own end.
  const double ends[] = {300, 60, 1800};
  // The energy reminder holds slot 0, so generator i is found at i + 1: cell 10, due after 60
  // seconds, still comes second.
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(notes().scheduled[i + 1].delaySeconds, ends[i], 1) << i;
    EXPECT_EQ(notes().scheduled[i + 1].smallIcon, "Clock");
  }
}

TEST_F(NotificationsTest, NothingIsScheduledBeforeNotificationsAreSwitchedOnOrWithFullEnergy) {
  StartEmptyBoard();
  Backend::SetInt("Energy", 50);
  // Missing energy and a recharging generator would each be a reason for a reminder, so the empty
  // list shows the switch at work.
  Recharging(3, 5);
  engine_->SetPaused(true);
  EXPECT_TRUE(notes().scheduled.empty());
  engine_->SetPaused(false);
  Backend::SetInt("NotificationsInit", 1);
  Backend::SetInt("Energy", 100);
  // With the switch on and energy at 100, this generator is the last reason left for a reminder.
  GameObject::DestroyImmediate(field_->Cell(3)->tile()->gameObject());
  engine_->SetPaused(true);
  EXPECT_TRUE(notes().scheduled.empty());
}

}  // namespace
}  // namespace mc::test
