// The automation's quick wait, `idle`: hours pass in long frames while
// nothing is under way, and the game comes out of them as it comes out of
// the same hours in frames of 1/60 s: energy refilled point by point,
// generators recharged, the same store. What is under way still plays in
// frames of 1/60 s, and a change on the screen ends the wait early.
#include <map>

#include <gtest/gtest.h>

#include "app/mergecase/app.h"
#include "engine/core/date_time.h"
#include "engine/core/game_object.h"
#include "engine/core/text_util.h"
#include "engine/device/platform.h"
#include "game/services/backend.h"
#include "tests/scenarios/game_scenario.h"

namespace mc::testing {
namespace {

class IdleTest : public GameScenario {
 protected:
  IdleTest() : GameScenario("idle_") {}
  // A board after the story: the bag drained and recharging for 25
  // minutes, energy low, a few items about.
  void StartOnTheBoard(std::uint64_t seed = 3) {
    Launch(Headless(seed));
    ASSERT_EQ(Run("settle"), "ok");
    const std::string recharged = Morning().AddMinutes(25).ToStamp();
    for (const auto& [k, v] : std::vector<std::pair<std::string, std::string>>{
             {"CurrentChapter", "99"},
             {"Energy", "37"},
             {"Lvl", "3"},
             {"Exp", "11"},
             {"Board", "3,4,bag_5,0,0," + recharged + ";0,8,optic_2,0,0,;1,8,optic_1,0,0,;6,0,book_1,0,0,;"}})
      ASSERT_EQ(Run("set " + k + " " + v), "ok") << k;
    app_.reset();
    Backend::ResetProcessState();
    Launch(Headless(seed));
    // The story's last word, then the board.
    for (int i = 0; i < 200 && !Shown("GameField/MessageBox/frame/okCenter"); ++i) Run("wait 0.1");
    ASSERT_EQ(Run("settle"), "ok");
    ASSERT_EQ(Run("tap GameField/MessageBox/frame/okCenter"), "ok");
    ASSERT_EQ(Run("settle"), "ok");
  }
  std::map<std::string, std::string> Store() {
    std::map<std::string, std::string> out;
    for (auto& [k, v] : Platform::Get().prefs->All()) out[k] = v.isInt ? std::to_string(v.i) : v.s;
    return out;
  }
  // Idles until `seconds` have passed, however often the screen changes.
  int IdleFor(double seconds) {
    int calls = 0;
    double passed = 0;
    while (passed < seconds - 1e-6 && calls < 10000) {
      const std::string answer = Run("idle " + std::to_string(seconds - passed));
      auto v = text::ParseDouble(answer);
      EXPECT_TRUE(v.has_value()) << answer;
      if (!v) break;
      passed += *v;
      ++calls;
    }
    return calls;
  }
};

TEST_F(IdleTest, HoursIdledLeaveTheSameStoreAsTheSameHoursInFramesOfASixtiethOfASecond) {
  // An hour: the bag's recharge ends, and energy refills one point every
  // two minutes, from 37 to 67.
  StartOnTheBoard();
  const double start = app_->engine().unscaledTime;
  ASSERT_EQ(Run("wait 3600"), "ok");
  const auto waited = Store();
  EXPECT_TRUE(Shown("GameField/Board/Field/31/bag_5/EnergyMark")) << "recharged";
  const double waitedFor = app_->engine().unscaledTime - start;

  app_.reset();
  ResetProcess();
  std::filesystem::remove_all(dir_);
  dir_ = FreshDir("idle_twin");
  StartOnTheBoard();
  const double start2 = app_->engine().unscaledTime;
  const int calls = IdleFor(3600);
  const auto idled = Store();
  EXPECT_NEAR(app_->engine().unscaledTime - start2, waitedFor, 1e-3);
  EXPECT_GE(calls, 2) << "the recharge's end changes the screen and ends a wait";

  EXPECT_EQ(idled.at("Energy"), "67");
  EXPECT_EQ(idled.at("Energy"), waited.at("Energy"));
  EXPECT_EQ(idled.at("EnergyStart"), waited.at("EnergyStart"));
  EXPECT_EQ(idled.at("Board"), waited.at("Board"));
  EXPECT_TRUE(Shown("GameField/Board/Field/31/bag_5/EnergyMark")) << "recharged";
  EXPECT_EQ(idled, waited);
}

TEST_F(IdleTest, AChangeOnTheScreenEndsTheWaitAndWhatIsUnderWayPlaysInShortFrames) {
  StartOnTheBoard();
  // The bag's recharge ends 25 minutes after the morning: its timer goes,
  // and so does the wait.
  ASSERT_TRUE(Shown("GameField/Board/Field/31/bag_5/Timer"));
  const double before = app_->engine().unscaledTime;
  const auto answer = text::ParseDouble(Run("idle 3600"));
  ASSERT_TRUE(answer.has_value());
  EXPECT_LT(*answer, 1500);
  EXPECT_GT(*answer, 1400);
  EXPECT_NEAR(app_->engine().unscaledTime - before, *answer, 1e-3);
  EXPECT_FALSE(Shown("GameField/Board/Field/31/bag_5/Timer"));
  EXPECT_TRUE(Shown("GameField/Board/Field/31/bag_5/EnergyMark"));
  // A drop in flight: a twentieth of a second later it still flies.
  ASSERT_EQ(Run("tap GameField/Board/Field/31"), "ok");
  ASSERT_EQ(Run("tap GameField/Board/Field/31"), "ok");
  ASSERT_EQ(Run("idle 0.05"), "0.05");
  EXPECT_TRUE(text::StartsWith(Run("settle 0"), "error: still busy after 0 s: the item ")) << "the drop landed early";
}

TEST_F(IdleTest, UnlimitedEnergyLeavesTheScreenAsItIsFromFrameToFrameUntilItEnds) {
  // Ten minutes of unlimited energy on the settled board, with energy below
  // full (a recharge counts on beneath) and full (no recharge): the counter
  // shows the infinity sign and its time, and no frame changes the trees,
  // so the quick wait runs to the end of the period in one go.
  const std::string energy = "GameField/TopBar/Energy/";
  for (const char* points : {"37", "100"}) {
    SCOPED_TRACE(points);
    StartOnTheBoard();
    ASSERT_EQ(Run(std::string("set Energy ") + points), "ok");
    const DateTime end = Backend::currentTime().AddMinutes(10);
    ASSERT_EQ(Run("set UnlimEnergy " + end.ToStamp()), "ok");
    ASSERT_EQ(Run("wait 0.1"), "ok");
    ASSERT_TRUE(Shown(energy + "Unlimited"));
    EXPECT_FALSE(Shown(energy + "Label"));
    EXPECT_TRUE(Shown(energy + "Timer"));
    EXPECT_EQ(TextAt(energy + "Timer/Label"), "09:59");
    const auto tree = GameObject::treeVersion();
    ASSERT_EQ(Run("wait 5"), "ok");
    EXPECT_EQ(GameObject::treeVersion(), tree) << "a frame under unlimited energy changed the trees";
    EXPECT_EQ(TextAt(energy + "Timer/Label"), "09:54");
    // The first change on the screen is the period's end: the sign goes
    // and the number comes back in the same frame.
    const auto waited = text::ParseDouble(Run("idle 3600"));
    ASSERT_TRUE(waited.has_value());
    EXPECT_NEAR(*waited, 600 - 5.1, 1.01);
    EXPECT_FALSE(Shown(energy + "Unlimited"));
    EXPECT_TRUE(Shown(energy + "Label"));
    EXPECT_EQ(Run("get UnlimEnergy"), "");
    app_.reset();
    ResetProcess();
    std::filesystem::remove_all(dir_);
    dir_ = FreshDir(std::string("idle_unlimited_") + points);
  }
}

TEST_F(IdleTest, AWaitOutOfRangeIsRefused) {
  StartOnTheBoard();
  for (const char* bad : {"idle", "idle -1", "idle 604801", "idle soon", "idle nan"})
    EXPECT_EQ(Run(bad), "error: idle takes a number of seconds from 0 to 604800") << bad;
  EXPECT_EQ(Run("idle 0"), "0");
}

}  // namespace
}  // namespace mc::testing
