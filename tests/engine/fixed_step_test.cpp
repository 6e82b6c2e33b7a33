// Fixed steps and time: 0.02 s of scaled time per step, with no drift.
#include <cmath>

#include "tests/engine/engine_test_support.h"

namespace mc::test {
namespace {

using FixedStepTest = EngineTest;

struct FrameRate {
  long num, den;  // frame time num/den seconds
};

class FixedStepRates : public EngineTest, public ::testing::WithParamInterface<FrameRate> {};

// After every frame the number of fixed steps is exactly floor(elapsed / 0.02),
// worked out in whole numbers: rounding may neither lose nor add a step.
TEST_P(FixedStepRates, StepCountFollowsElapsedTimeExactly) {
  const FrameRate r = GetParam();
  const double dt = static_cast<double>(r.num) / r.den;
  long last = 0;
  for (long k = 1; k <= 10'000; ++k) {
    engine.Step(dt);
    // Elapsed time over 0.02 is k * num * 50 / den, cut down by the integer division. At 1/144 s,
    // frame 2 gives 100 / 144 = 0 steps and frame 3 gives 150 / 144 = 1; at 7/10 s the first frame
    // alone needs 35.
    const long expected = (k * r.num * 50) / r.den;
    ASSERT_EQ(engine.fixedSteps(), expected) << "after frame " << k;
    ASSERT_LE(engine.fixedSteps() - last, static_cast<long>(std::ceil(dt / 0.02)));
    last = engine.fixedSteps();
  }
  EXPECT_NEAR(Time::fixedTime(), last * 0.02, 1e-9);
  EXPECT_NEAR(Time::time(), 10'000 * dt, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Rates, FixedStepRates,
                         ::testing::Values(FrameRate{1, 60}, FrameRate{1, 30}, FrameRate{1, 144},
                                           FrameRate{1, 50}, FrameRate{1, 100}, FrameRate{1, 10},
                                           FrameRate{3, 100}, FrameRate{7, 10}),
                         [](const auto& info) {
                           // gtest accepts only letters, digits and underscores in these names, so
                           // 1/60 becomes 1_60.
                           return std::to_string(info.param.num) + "_" + std::to_string(info.param.den);
                         });

TEST_F(FixedStepTest, SixtyFramesGiveZeroOneOrTwoStepsAndFiftyASecond) {
  Recorder* r = Record(Make("R"), "R");
  engine.Step(0);  // start it
  for (int second = 0; second < 20; ++second) {
    int before = r->fixedUpdates;
    for (int f = 0; f < 60; ++f) {
      int b = r->fixedUpdates;
      engine.Step(1.0 / 60.0);
      ASSERT_GE(r->fixedUpdates - b, 0);
      ASSERT_LE(r->fixedUpdates - b, 2);
    }
    ASSERT_EQ(r->fixedUpdates - before, 50) << "second " << second;
  }
}

TEST_F(FixedStepTest, DeltaTimeIsTheFixedStepInsideFixedUpdate) {
  Recorder* r = Record(Make("R"), "R");
  std::vector<float> seenFixed, seenUpdate;
  r->onFixed = [&](Recorder&) { seenFixed.push_back(Time::deltaTime()); };
  r->onUpdate = [&](Recorder&) { seenUpdate.push_back(Time::deltaTime()); };
  Frames(10, 0.05);
  ASSERT_FALSE(seenFixed.empty());
  for (float d : seenFixed) EXPECT_FLOAT_EQ(d, 0.02f);
  for (float d : seenUpdate) EXPECT_FLOAT_EQ(d, 0.05f);
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime, 0.02f);
}

TEST_F(FixedStepTest, TimeScaleZeroStopsStepsAndScaledWaits) {
  Recorder* r = Record(Make("R"), "R");
  engine.Step(0);
  r->StartRoutine(NoteAfter(Seconds(0.5), &journal, "scaled"));
  r->StartRoutine(NoteAfter(RealSeconds(0.5), &journal, "real"));
  Time::SetTimeScale(0);
  // 120 frames are two real seconds, enough for the real wait of 0.5 s, while the scaled wait gets
  // no time at all. The 121 updates include the frame that started the recorder.
  Frames(120);
  EXPECT_EQ(r->fixedUpdates, 0);
  EXPECT_EQ(Time::deltaTime(), 0.f);
  EXPECT_NEAR(Time::unscaledDeltaTime(), 1.0 / 60.0, 1e-7);
  EXPECT_EQ(Time::time(), 0.0);
  EXPECT_EQ(journal.Count("scaled"), 0);
  EXPECT_EQ(journal.Count("real"), 1);
  EXPECT_EQ(r->updates, 121);  // frames go on

  Time::SetTimeScale(1);
  Frames(30);
  EXPECT_EQ(journal.Count("scaled"), 1);
}

TEST_F(FixedStepTest, TimeScaleTwoDoublesStepsAndScaledTime) {
  Recorder* r = Record(Make("R"), "R");
  engine.Step(0);
  Time::SetTimeScale(2);
  Frames(600);
  // 600 frames are 10 real seconds and 20 scaled ones, and 20 / 0.02 = 1000.
  EXPECT_EQ(r->fixedUpdates, 1000);
  EXPECT_NEAR(Time::time(), 20.0, 1e-6);
  EXPECT_NEAR(Time::unscaledTime(), 10.0, 1e-6);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 2.f / 60.f);
}

// A negative scale becomes 0, while NaN and infinity leave the scale as it was. The three bad
// frame times add no time but still count as frames, hence 4 frames, 0.5 s and 25 steps.
TEST_F(FixedStepTest, BadTimeValuesAreRefused) {
  Time::SetTimeScale(-3);
  EXPECT_EQ(Time::timeScale(), 0.f);
  Time::SetTimeScale(1);
  Time::SetTimeScale(std::nanf(""));
  EXPECT_EQ(Time::timeScale(), 1.f);
  Time::SetTimeScale(INFINITY);
  EXPECT_EQ(Time::timeScale(), 1.f);
  // A broken frame time must not hang the loop or poison the clocks.
  engine.Step(INFINITY);
  engine.Step(std::nan(""));
  engine.Step(-1);
  engine.Step(0.5);
  EXPECT_NEAR(Time::time(), 0.5, 1e-9);
  EXPECT_EQ(engine.fixedSteps(), 25);
  EXPECT_EQ(Time::frameCount(), 4);
}

TEST_F(FixedStepTest, AdvanceRunsWholeFramesAndTheRest) {
  engine.Advance(1.0);
  EXPECT_EQ(Time::frameCount(), 60);
  EXPECT_EQ(engine.fixedSteps(), 50);
  engine.Advance(0.05, 0.02);
  // 0.05 s in frames of 0.02 s is two whole frames and one of 0.01 s; 1.05 s in total then holds
  // 52 full steps.
  EXPECT_EQ(Time::frameCount(), 63);
  EXPECT_NEAR(Time::time(), 1.05, 1e-9);
  EXPECT_EQ(engine.fixedSteps(), 52);
  // Nonsense is refused rather than looping for ever.
  engine.Advance(1.0, 0);
  engine.Advance(1.0, -0.1);
  engine.Advance(INFINITY);
  engine.Advance(-1.0);
  EXPECT_EQ(Time::frameCount(), 63);
  EXPECT_TRUE(Log::Contains("Engine::Advance"));
}

}  // namespace
}  // namespace mc::test
