// Window easing and the player's experience curve.
#include <cmath>

#include "engine/core/log.h"
#include "game/common/window_animation.h"
#include "game/customers/player_level.h"
#include "screen_test_support.h"

namespace mc {
namespace {

// Checks pure functions for window easing, level thresholds, progress within a level and level
// rewards. GetLvlExp gives the experience at which a level begins, from a configured list or from
// built-in rules, and LevelProgress divides the gain since that point by the distance to the next
// one. ParseLvlForExp produces such a list from text.
TEST(EaseInOutBack, FixedPoints) {
  EXPECT_FLOAT_EQ(EaseInOutBack(0), 0);
  for (float x : {0.7f, 0.8f, 0.9f, 1.0f, 1.5f, 2.0f}) EXPECT_FLOAT_EQ(EaseInOutBack(x), 1) << x;
  // The overshoot of the grow-in.
  EXPECT_NEAR(EaseInOutBack(0.5f), 1.09f, 0.01f);
}

TEST(EaseInOutBack, NeverNegative) {
  // Steps of 0.01 from −1 to 2 also cover inputs outside the 0 to 1 range.
  for (int i = 0; i <= 300; ++i) {
    float x = -1 + i * 0.01f;
    EXPECT_GE(EaseInOutBack(x), 0) << x;
  }
}

struct CurveCase {
  int lvl;
  int exp;
};

TEST(LevelCurve, BuiltInThresholds) {
  const std::vector<int> none;
  const CurveCase cases[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 6}, {3, 11}, {4, 16}, {5, 22},
                             {6, 29}, {7, 36}, {8, 44}, {10, 62}};
  for (auto c : cases) EXPECT_EQ(GetLvlExp(c.lvl, none, false), c.exp) << c.lvl;
}

TEST(LevelCurve, ConfiguredListRepeatsItsLastStep) {
  const std::vector<int> list{0, 5, 15};
  // The last step is 15 − 5 = 10, and it starts counting after level 3, which repeats 15. Level 10
  // is therefore 15 + 7 × 10 = 85.
  const CurveCase cases[] = {{0, 0}, {1, 5}, {2, 15}, {3, 15}, {4, 25}, {5, 35}, {10, 85}};
  for (auto c : cases) EXPECT_EQ(GetLvlExp(c.lvl, list, false), c.exp) << c.lvl;
  // The list wins on an event board as well.
  EXPECT_EQ(GetLvlExp(4, list, true), 25);
}

TEST(LevelCurve, ShortListIsIgnored) {
  const std::vector<int> two{0, 100};
  // Two entries are too few, so the built-in values apply: 11 on the normal board, 15000 on an
  // event board.
  EXPECT_EQ(GetLvlExp(3, two, false), 11);
  EXPECT_EQ(GetLvlExp(3, two, true), 15000);
}

TEST(LevelCurve, HugeLevelsDoNotOverflow) {
  // An overflow would typically show as a negative threshold, so the sign is what is checked.
  EXPECT_GT(GetLvlExp(2'000'000'000, {}, false), 0);
  EXPECT_GT(GetLvlExp(2'000'000'000, {}, true), 0);
}

TEST(LevelCurve, ProgressAndEqualThresholds) {
  const std::vector<int> list{0, 5, 15};
  // Level 1 runs from 5 to 15, so 10 is (10 − 5) / (15 − 5) = 0.5.
  EXPECT_DOUBLE_EQ(LevelProgress(10, 1, list, false), 0.5);
  // Levels 2 and 3 both begin at 15: exactly 15 is 0/0, never a full bar.
  EXPECT_FALSE(LevelProgress(15, 2, list, false) >= 1);
  // One point more makes it 1/0, which is infinity and counts as full. 0/0 is not a number and
  // fails every >= comparison.
  EXPECT_TRUE(LevelProgress(16, 2, list, false) >= 1);
  // Without configuration: 0 is level 0 with an empty bar, 1 fills it.
  EXPECT_DOUBLE_EQ(LevelProgress(0, 0, {}, false), 0);
  EXPECT_GE(LevelProgress(1, 0, {}, false), 1);
}

class LvlForExpParse : public testing::ScreenTest {};

TEST_F(LvlForExpParse, StrictEntriesAndEmptyPieces) {
  EXPECT_EQ(ParseLvlForExp("0,5,15"), (std::vector<int>{0, 5, 15}));
  EXPECT_EQ(ParseLvlForExp(",0,,5,15,"), (std::vector<int>{0, 5, 15}));
  EXPECT_TRUE(ParseLvlForExp("").empty());
  EXPECT_FALSE(Log::Contains("LvlForExp"));
}

TEST_F(LvlForExpParse, BadEntryIsLeftOutWithALogLine) {
  // A leading space is enough to refuse an entry. The later ones move up, so 25 becomes the
  // threshold of level 2.
  EXPECT_EQ(ParseLvlForExp("0,5x,15, 20,25"), (std::vector<int>{0, 15, 25}));
  EXPECT_TRUE(Log::Contains("LvlForExp: entry '5x'"));
  EXPECT_TRUE(Log::Contains("LvlForExp: entry ' 20'"));
}

TEST(LevelRewards, ShelfAtLevelOneElseUnlimitedEnergy) {
  EXPECT_EQ(GetNextReward(1), "shelf_5");
  for (int l : {0, 2, 3, 10}) EXPECT_EQ(GetNextReward(l), "unlimenergy_1");
}

}  // namespace
}  // namespace mc
