// Timed routines: every kind of wait, nesting, stopping and failure.
#include <stdexcept>

#include "tests/engine/engine_test_support.h"

namespace mc::test {
namespace {

// Runs coroutines through the engine's frames and checks in which frame each part resumes.
// StartRoutine runs a routine up to its first wait, Step and Frames carry it on, and the returned
// handle tells whether it still runs. The helper coroutines write tags with the frame number into
// the shared journal, so a line such as "tick1@4" fixes both order and time. Tests of stopping and
// teardown count released coroutine frames through a FrameGuard.
class RoutineTest : public EngineTest {
 protected:
  // The owner writes nothing, so the journal holds only what routines write.
  RoutineTest() : owner(Make("Owner")->AddComponent<Recorder>()) {}
  Recorder* owner;
};

// Writes the frame on which each part ran.
Routine Ticker(Journal* j, int parts) {
  // One wait follows each tick, so the end line comes as many frames after the start as there are
  // parts.
  for (int i = 0; i < parts; ++i) {
    j->Add(Numbered("tick", i) + Numbered("@", Time::frameCount()));
    co_await NextFrame();
  }
  j->Add(Numbered("end@", Time::frameCount()));
}

// The awaiter and the tag are taken by value: parameters are copied into the coroutine frame and
// so outlive the caller's temporaries. The journal is only pointed to and must outlive the
// routine.
Routine Waiter(WaitAwaiter wait, Journal* j, std::string tag) {
  co_await wait;
  j->Add(tag + Numbered("@", Time::frameCount()));
}

Routine Child(Journal* j) {
  j->Add("child.begin");
  co_await NextFrame();
  co_await NextFrame();
  j->Add(Numbered("child.end@", Time::frameCount()));
}

Routine Parent(Journal* j) {
  j->Add("parent.begin");
  co_await Child(j);
  j->Add(Numbered("parent.after@", Time::frameCount()));
}

Routine Forever(Journal* j, int* freed) {
  // Lives in the coroutine frame. The loop has no end, so the guard's destructor runs when the
  // suspended frame is destroyed, which is what the tests count.
  FrameGuard guard(freed);
  for (;;) {
    co_await NextFrame();
    j->Add("forever");
  }
}

Routine ParentOfForever(Journal* j, int* freed) {
  FrameGuard guard(freed);
  // Control doesn't come back from here. Stopping the parent must release two frames, its own and
  // the child's.
  co_await Forever(j, freed);
  j->Add("never");
}

Routine Thrower(Journal* j, bool atOnce) {
  // Thrown before the first wait, so it happens while StartRoutine is still running.
  if (atOnce) throw std::runtime_error("broke at once");
  co_await NextFrame();
  j->Add("before.throw");
  throw std::runtime_error("broke later");
}

TEST_F(RoutineTest, StartRoutineRunsTheFirstPartAtOnce) {
  auto h = owner->StartRoutine(Ticker(&journal, 1));
  EXPECT_EQ(journal.lines.back(), "tick0@0");
  EXPECT_TRUE(h.running());
  engine.Step(0.01);
  EXPECT_EQ(journal.lines.back(), "end@1");
  EXPECT_FALSE(h.running());
}

TEST_F(RoutineTest, NextFrameNeverResumesInTheFrameItWaitedIn) {
  Frames(2);
  // Starts the ticker in the middle of frame 3, from an update. A NextFrame wait begun there must
  // not be met later in the same frame.
  owner->onUpdate = [&](Recorder& self) {
    if (Time::frameCount() == 3) self.StartRoutine(Ticker(&journal, 3));
  };
  journal.Take();
  Frames(5);
  Lines ticks;
  for (auto& l : journal.lines)
    if (l.find('@') != std::string::npos) ticks.push_back(l);
  EXPECT_EQ(ticks, (Lines{"tick0@3", "tick1@4", "tick2@5", "end@6"}));
}

TEST_F(RoutineTest, SecondsCountScaledTimeAndRealSecondsDoNot) {
  owner->StartRoutine(Waiter(Seconds(1.0), &journal, "scaled"));
  owner->StartRoutine(Waiter(RealSeconds(1.0), &journal, "real"));
  owner->StartRoutine(Waiter(Seconds(0.7), &journal, "oddScaled"));
  // Set after the waits have begun, and still counted: the scaled waits follow the clock as it
  // runs, not a deadline worked out in real time.
  Time::SetTimeScale(0.5);
  // Each frame adds 0.25 s of real and 0.125 s of scaled time. So 1.0 real takes 4 frames, 0.7
  // scaled takes 5.6 and is met in the 6th, and 1.0 scaled takes 8.
  Frames(8, 0.25);
  // Scaled time reached 1.0 at frame 8, real time at frame 4; 0.35 s of
  // real time per 0.7 scaled, i.e. after frame 6 (0.75 scaled).
  EXPECT_EQ(journal.lines, (Lines{"real@4", "oddScaled@6", "scaled@8"}));
}

TEST_F(RoutineTest, SecondsResumeOnTheFrameTheTimeIsReached) {
  // Frame times that are not exact in binary still meet the wait exactly.
  for (double s : {0.1, 0.3, 0.7, 1.1, 2.9}) {
    journal.Take();
    owner->StartRoutine(Waiter(Seconds(s), &journal, "done"));
    // The clock isn't reset between rounds, so later waits start from rounded sums: the third at
    // about 0.4, the fourth at about 1.1. One step of the same length must still meet each.
    engine.Step(s);
    EXPECT_EQ(journal.Count(Numbered("done@", Time::frameCount())), 1) << s;
  }
}

TEST_F(RoutineTest, FixedStepResumesInTheFixedPhase) {
  Frames(1, 0.02);
  float dtSeen = 0;
  long stepSeen = -1;
  owner->onUpdate = [&](Recorder& self) {
    if (Time::frameCount() != 2) return;
    // The lambda captures nothing and gets pointers as arguments. Arguments are copied into the
    // coroutine frame, while captures would stay in the closure, a temporary that is gone when the
    // routine resumes.
    self.StartRoutine([](float* dt, long* step) -> Routine {
      co_await FixedStep();
      *dt = Time::deltaTime();
      *step = Engine::Current().fixedSteps();
      co_await FixedStep();
      *step = Engine::Current().fixedSteps();
    }(&dtSeen, &stepSeen));
  };
  engine.Step(0.02);  // frame 2: started after this frame's step
  EXPECT_EQ(stepSeen, -1);
  engine.Step(0.01);  // no step in this frame
  EXPECT_EQ(stepSeen, -1);
  // The 0.01 left from the last frame and this 0.03 make 0.04, two steps of 0.02. With one step in
  // each of the first two frames the total is 4.
  engine.Step(0.03);  // two steps: one per wait
  // In the fixed phase deltaTime reads the step length, not the 0.03 of the frame.
  EXPECT_FLOAT_EQ(dtSeen, 0.02f);
  // Written last by the second wait, in step 4. Had one step met both waits, it would read 3.
  EXPECT_EQ(stepSeen, engine.fixedSteps());
  EXPECT_EQ(engine.fixedSteps(), 4);
}

TEST_F(RoutineTest, UntilResumesOnTheFirstFrameTheConditionHolds) {
  bool open = false;
  owner->StartRoutine(Waiter(Until([&] { return open; }), &journal, "open"));
  Frames(3);
  EXPECT_TRUE(journal.lines.empty());
  open = true;
  engine.Step(0.01);
  EXPECT_EQ(journal.lines, (Lines{"open@4"}));
}

TEST_F(RoutineTest, UntilAlreadyTrueStillWaitsForTheNextFrame) {
  // The condition is tested as a frame runs, not at the co_await, so a true one still costs a
  // frame.
  owner->StartRoutine(Waiter(Until([] { return true; }), &journal, "went"));
  EXPECT_TRUE(journal.lines.empty());
  engine.Step(0.01);
  EXPECT_EQ(journal.lines, (Lines{"went@1"}));
}

TEST_F(RoutineTest, AwaitingAChildRunsItToTheEndAndGoesOnAsItEnds) {
  auto h = owner->StartRoutine(Parent(&journal));
  EXPECT_EQ(journal.lines, (Lines{"parent.begin", "child.begin"}));
  Frames(4);
  // The child waits in frames 0 and 1 and ends in frame 2; the parent goes on in that same frame,
  // with no wait of its own.
  EXPECT_EQ(journal.lines, (Lines{"parent.begin", "child.begin", "child.end@2", "parent.after@2"}));
  EXPECT_FALSE(h.running());
}

TEST_F(RoutineTest, NestedWaitsAddNoFrames) {
  // Three levels down a 0.05 s wait: the outer routine goes on in the frame
  // the time is reached, like a routine that waits itself.
  owner->StartRoutine([](Journal* j) -> Routine {
    co_await [](Journal* j2) -> Routine {
      co_await [](Journal* j3) -> Routine {
        co_await Seconds(0.05);
        j3->Add(Numbered("inner@", Time::frameCount()));
      }(j2);
      j2->Add(Numbered("middle@", Time::frameCount()));
    }(j);
    j->Add(Numbered("outer@", Time::frameCount()));
  }(&journal));
  owner->StartRoutine(Waiter(Seconds(0.05), &journal, "flat"));
  Frames(5);
  // The inner end unwinds through middle and outer before the flat routine, started later, gets
  // its turn.
  EXPECT_EQ(journal.lines, (Lines{"inner@3", "middle@3", "outer@3", "flat@3"}));
}

TEST_F(RoutineTest, AChildThatEndsAtOnceLetsTheParentGoOnAtOnce) {
  owner->StartRoutine([](Journal* j) -> Routine {
    co_await [](Journal* j2) -> Routine {
      j2->Add("child");
      co_return;
    }(j);
    j->Add("parent");
  }(&journal));
  // No step has run: child and parent both finish inside StartRoutine.
  EXPECT_EQ(journal.lines, (Lines{"child", "parent"}));
}

TEST_F(RoutineTest, UntilWithOwningCapturesWorksThroughANamedAwaiter) {
  // GCC 12 destroys temporaries of a co_await expression twice, so a
  // predicate that owns something is awaited through a named awaiter.
  GameObject* target = Make("Target");
  // A tag of 64 characters is too long for the usual small-string buffer, so the predicate owns
  // heap memory and a second destruction would matter. The named awaiter is a local of the
  // coroutine and lives through the wait.
  owner->StartRoutine([](Ref<GameObject> t, std::string tag, Journal* j) -> Routine {
    auto gone = Until([t, tag] { return !t && !tag.empty(); });
    co_await gone;
    j->Add(tag);
  }(Ref<GameObject>(target), std::string(64, 'x'), &journal));
  Frames(2);
  EXPECT_TRUE(journal.lines.empty());
  GameObject::Destroy(target);
  // Two frames are needed: the destroy takes effect at the end of the first, and the predicate
  // sees it in the second.
  Frames(2);
  EXPECT_EQ(journal.lines, (Lines{std::string(64, 'x')}));
}

TEST_F(RoutineTest, StopRoutineStopsItAndItsChild) {
  int freed = 0;
  auto h = owner->StartRoutine(ParentOfForever(&journal, &freed));
  Frames(2);
  // Forever waits before it writes, so the start adds no line and two frames add two.
  EXPECT_EQ(journal.Count("forever"), 2);
  owner->StopRoutine(h);
  EXPECT_FALSE(h.running());
  Frames(3);
  EXPECT_EQ(journal.Count("forever"), 2);
  EXPECT_EQ(freed, 2);  // both frames released
  owner->StopRoutine(h);  // stopping again is harmless
}

TEST_F(RoutineTest, StopAllRoutinesStopsOnlyTheCallersRoutines) {
  int freed = 0;
  Recorder* other = Make("Other")->AddComponent<Recorder>();
  owner->StartRoutine(Forever(&journal, &freed));
  owner->StartRoutine(Waiter(Seconds(0.05), &journal, "timer"));
  other->StartRoutine(Waiter(Seconds(0.05), &journal, "otherTimer"));
  // Comes before any frame, so neither routine of the owner has written yet. Forever had already
  // built its guard, hence the one release counted below.
  owner->StopAllRoutines();
  Frames(10);
  EXPECT_EQ(journal.Count("forever"), 0);
  EXPECT_EQ(journal.Count("timer@3"), 0);
  // The same wait under another owner does finish, which shows that the time was reached and that
  // stopping goes by owner.
  EXPECT_EQ(journal.Count("otherTimer@3"), 1);
  EXPECT_EQ(freed, 1);
  // The owner can start new routines afterwards.
  owner->StartRoutine(Waiter(NextFrame(), &journal, "again"));
  engine.Step(0.01);
  EXPECT_EQ(journal.Count("again@11"), 1);
}

TEST_F(RoutineTest, RoutinesStopAndFreeTheirFramesWhenTheOwnerGoes) {
  int freed = 0;
  Recorder* onObject = Make("Host")->AddComponent<Recorder>();
  Recorder* alone = Make("Keeper")->AddComponent<Recorder>();
  onObject->StartRoutine(ParentOfForever(&journal, &freed));
  auto h = alone->StartRoutine(Forever(&journal, &freed));
  Frames(1);
  // One line from each of the two loops in the first frame.
  EXPECT_EQ(journal.Count("forever"), 2);

  GameObject::Destroy(onObject->gameObject());
  GameObject::Destroy(alone);  // just the component
  // Until the end of the frame the routines still run.
  engine.Step(0.01);
  EXPECT_EQ(journal.Count("forever"), 4);
  // Two frames from the parent and its child, one from the routine whose component alone was
  // destroyed.
  EXPECT_EQ(freed, 3);
  EXPECT_FALSE(h.running());
  Frames(3);
  EXPECT_EQ(journal.Count("forever"), 4);
}

TEST_F(RoutineTest, AnExceptionInARoutineIsLoggedAndTheGameGoesOn) {
  // The exception must stay inside StartRoutine; if it came out here, the test would end.
  owner->StartRoutine(Thrower(&journal, true));
  EXPECT_TRUE(Log::Contains("broke at once"));
  auto h = owner->StartRoutine(Thrower(&journal, false));
  owner->StartRoutine(Ticker(&journal, 3));
  Frames(4);
  EXPECT_TRUE(Log::Contains("broke later"));
  EXPECT_FALSE(h.running());
  EXPECT_EQ(journal.Count("before.throw"), 1);
  // The ticker shares frame 1 with the failing routine and still reaches its end on time.
  EXPECT_EQ(journal.Count("end@3"), 1);
  EXPECT_EQ(owner->updates, 4);
}

TEST_F(RoutineTest, AFailingChildLetsItsParentContinue) {
  auto h = owner->StartRoutine([](Journal* j) -> Routine {
    // The child's exception is logged and not thrown again here, so the parent sees an ordinary
    // end of the wait.
    co_await Thrower(j, false);
    j->Add("parent.goes.on");
  }(&journal));
  Frames(3);
  EXPECT_TRUE(Log::Contains("broke later"));
  EXPECT_EQ(journal.Count("parent.goes.on"), 1);
  EXPECT_FALSE(h.running());
}

TEST_F(RoutineTest, RoutinesStartedInsideARoutineRunTheirFirstPartAtOnce) {
  owner->StartRoutine([](Recorder* o, Journal* j) -> Routine {
    co_await NextFrame();
    o->StartRoutine(Ticker(j, 1));
    j->Add("after.start");
  }(owner, &journal));
  Frames(3);
  // The new ticker runs up to its first wait inside StartRoutine, so its line comes before
  // "after.start".
  EXPECT_EQ(journal.lines, (Lines{"tick0@1", "after.start", "end@2"}));
}

TEST_F(RoutineTest, AnEngineShutdownFreesEveryRoutineFrame) {
  int freed = 0;
  {
    Engine inner;
    Recorder* r = Make("Inner")->AddComponent<Recorder>();
    r->StartRoutine(ParentOfForever(&journal, &freed));
    r->StartRoutine(Waiter(Seconds(100), &journal, "late"));
    inner.Step(0.01);
  }
  // Only the nested pair carries guards; the 100 s waiter is still pending too but isn't counted.
  EXPECT_EQ(freed, 2);
  // With the inner engine gone, the fixture's engine is the current one again.
  EXPECT_EQ(&Engine::Current(), &engine);
}

}  // namespace
}  // namespace mc::test
