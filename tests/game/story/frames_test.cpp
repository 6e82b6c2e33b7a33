// Task frames at the fixed step: groups, waits, the trampoline, completions
// that come twice, errors inside chapter functions and commands issued with
// no frame open.
#include <cstdint>

#include "game/board/game_field.h"
#include "game/story/game_stack.h"
#include "tests/game/story/story_test_support.h"

namespace mc::testing {
namespace {

class FramesTest : public StoryTest {
 protected:
  FramesTest() {
    MakeRunner();
    runner_->chapterStarted = true;  // no chapter to load: the frames alone
  }
  // Plays the chapter function F and returns the seconds until its frame ends.
  double Play(const std::string& body) {
    EXPECT_TRUE(Lua("function F()\n" + body + "\nend"));
    bool ended = false;
    runner_->RunFunc("F", [&ended] { ended = true; });
    return Until([&] { return ended; });
  }
};

TEST_F(FramesTest, GroupsOfDelaysEndWhenTheirTasksDo) {
  EXPECT_NEAR(Play("Parallel(function() Delay(1) Delay(3) Delay(2) end)"), 3.0, 0.1);
  EXPECT_NEAR(Play("Sequence(function() Delay(1) Delay(3) Delay(2) end)"), 6.0, 0.1);
  // A parallel group inside a sequence: the sequence goes on only when
  // every branch has ended.
  EXPECT_NEAR(Play("Sequence(function() Delay(1) Parallel(function() Delay(2) Delay(0.5) end) Delay(1) end)"),
              4.0, 0.15);
  EXPECT_EQ(runner_->busy, 0);
  EXPECT_TRUE(runner_->gameStacks.empty());
}

TEST_F(FramesTest, AWaitOnTheBoardKeepsTheFrameBusyButPlaysNoScene) {
  auto* field = GameObject::Create("GameField")->AddComponent<GameField>();
  field->mode = 1;
  ASSERT_TRUE(Lua("function F() Sequence(function() Delay(1) PlayLevel(false) end) Delay(1) end"));
  runner_->RunFunc("F");
  EXPECT_TRUE(runner_->PlaysAScene());
  Seconds(1.1);
  // On the board now: the frames wait for the player to come back.
  EXPECT_EQ(field->mode, 0);
  EXPECT_TRUE(runner_->IsBusy());
  EXPECT_FALSE(runner_->PlaysAScene());
  field->mode = 1;  // the player went back to the location
  Seconds(0.1);
  EXPECT_TRUE(runner_->PlaysAScene());
  Seconds(1.1);
  EXPECT_FALSE(runner_->IsBusy());
  EXPECT_EQ(runner_->playingLevel, 0);
}

TEST_F(FramesTest, AFunctionOfInstantTasksFinishesInsideTheCallThatStartedIt) {
  ASSERT_TRUE(Lua("function F() Print('a') Delay(0) Print('b') FadeOut(1) end"));
  bool ended = false;
  int busyInside = -1;
  runner_->RunFunc("F", [&] {
    ended = true;
    busyInside = runner_->busy;
  });
  EXPECT_TRUE(ended);
  EXPECT_EQ(busyInside, 1);
  EXPECT_EQ(runner_->busy, 0);
  EXPECT_TRUE(Log::Contains("a"));
  EXPECT_TRUE(Log::Contains("b"));
}

TEST_F(FramesTest, ADoNothingCommandAddsNothingToAGroup) {
  // A sequence holding only FadeOut completes as soon as it runs.
  EXPECT_LT(Play("Sequence(function() FadeOut(2) ShakeCamera(1, 1, 1, true, false, 'x') end)"), 0.001);
}

TEST_F(FramesTest, AGroupBodyRunsTwice) {
  ASSERT_TRUE(Lua("calls = 0"));
  Play("Parallel(function() calls = calls + 1 end) Sequence(function() calls = calls + 10 end)");
  EXPECT_TRUE(Lua("assert(calls == 22, calls)"));
}

TEST_F(FramesTest, NestedGroupsPlayInTheOrderTheCommandsWereWritten) {
  // Instant tasks at every depth: the effects come in written order, and
  // the whole tree plays inside one call.
  const double t = Play(R"(
    Print('1')
    Sequence(function()
      Print('2')
      Parallel(function() Print('3') Sequence(function() Print('4') Print('5') end) Print('6') end)
      Print('7')
    end)
    Print('8'))");
  EXPECT_LT(t, 0.001);
  std::vector<std::string> order;
  for (const auto& l : Log::Captured())
    if (l.size() == 1 && l[0] >= '1' && l[0] <= '8') order.push_back(l);
  // Each body ran twice: once when issued (tasks dropped), once to play.
  EXPECT_EQ(order, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));
}

TEST_F(FramesTest, AHundredThousandInstantCommandsPlayWithoutTheStackGrowing) {
  // A command of the test's own whose task notes how deep the native stack is.
  std::uintptr_t lowest = UINTPTR_MAX, highest = 0;
  int played = 0;
  runner_->script->Register("Probe", [&](script::Call&) {
    runner_->AddGameTask([&](const TaskDone& done) {
      char here = 0;
      const auto at = reinterpret_cast<std::uintptr_t>(&here);
      lowest = std::min(lowest, at);
      highest = std::max(highest, at);
      ++played;
      done();
    }, "Probe");
  });
  const double t = Play("for i = 1, 100000 do Probe() end");
  EXPECT_LT(t, 0.001);
  EXPECT_EQ(played, 100000);
  // Every task ran at the same depth: the loop invoked them, not the task before.
  EXPECT_EQ(highest - lowest, 0u);
}

TEST_F(FramesTest, ATaskCompletesOnceHoweverOftenItSaysSo) {
  TaskDone kept;
  runner_->script->Register("Hold", [&](script::Call&) {
    runner_->AddGameTask([&](const TaskDone& done) { kept = done; }, "Hold");
  });
  ASSERT_TRUE(Lua("function F() Hold() Print('after') Delay(5) end"));
  bool ended = false;
  runner_->RunFunc("F", [&] { ended = true; });
  ASSERT_TRUE(kept.stack());
  GameStack* frame = kept.stack();
  EXPECT_EQ(frame->currentTask, 0);
  kept();
  EXPECT_EQ(frame->currentTask, 2);  // Print ran at once, Delay waits
  Log::ClearCaptured();
  kept();  // a second report: ignored, logged, the Delay still waits
  EXPECT_EQ(frame->currentTask, 2);
  EXPECT_TRUE(Log::Contains("reported completion twice"));
  Seconds(5.1);
  EXPECT_TRUE(ended);
}

TEST_F(FramesTest, AScriptErrorPlaysWhatWasQueuedThenTheFrameFinishes) {
  ASSERT_TRUE(Lua("function F() Print('before') Delay(1) local t = nil; t.x = 1 Print('never') end"));
  bool ended = false;
  runner_->RunFunc("F", [&] { ended = true; });
  EXPECT_TRUE(runner_->IsBusy());
  EXPECT_TRUE(Log::Contains("test.lua:1: attempt to index a nil value"));
  EXPECT_TRUE(Log::Contains("before"));
  Seconds(1.1);
  EXPECT_TRUE(ended);
  EXPECT_FALSE(runner_->IsBusy());
  EXPECT_FALSE(Log::Contains("never"));
}

TEST_F(FramesTest, AGroupThatNestsItselfFailsOnceAndTheStoryGoesOn) {
  std::vector<std::string> errors;
  runner_->script->SetErrorSink([&errors](const std::string& m) { errors.push_back(m); });
  struct Case {
    const char* what;
    const char* chunk;
    const char* where;
  };
  const Case cases[] = {
      // Without end, as soon as it is issued.
      {"itself", "local function F() Sequence(F) end\nfunction G() Print('before') F() Print('after') end",
       "test.lua:1:"},
      {"through the other group",
       "local P\nlocal function S() Sequence(P) end\nP = function() Parallel(S) end\nfunction G() S() end",
       "test.lua:"},
      // Only when played: issued, the body issues nothing; played, it issues
      // the group again (and so each new level, one frame at a time).
      {"when played", "local n = 0\nlocal function F() n = n + 1 if n % 2 == 0 then Sequence(F) end end\n"
                      "function G() Sequence(F) end",
       "test.lua:2:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    errors.clear();
    Log::ClearCaptured();
    ASSERT_TRUE(Lua(c.chunk));
    bool ended = false;
    runner_->RunFunc("G", [&ended] { ended = true; });
    Until([&] { return ended; }, 5);
    EXPECT_TRUE(ended);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(std::string(c.where)), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("groups are nested more than 32 deep"), std::string::npos) << errors[0];
    EXPECT_EQ(runner_->busy, 0);
    EXPECT_TRUE(runner_->gameStacks.empty());
  }
  // The first case played what it queued before the error, and nothing after.
  // The runner plays on.
  EXPECT_LT(Play("Sequence(function() Delay(0.5) end)"), 1.0);
  EXPECT_EQ(errors.size(), 1u);
}

TEST_F(FramesTest, AGroupWhoseBodyFailsFailsItsFunctionOnce) {
  std::vector<std::string> errors;
  runner_->script->SetErrorSink([&errors](const std::string& m) { errors.push_back(m); });
  ASSERT_TRUE(Lua("function F()\n  Print('first')\n  Parallel(function()\n    Sequence(function() local t = nil; t.x = 1 end)\n"
                  "  end)\n  Print('never')\nend"));
  bool ended = false;
  runner_->RunFunc("F", [&ended] { ended = true; });
  EXPECT_TRUE(ended);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Script error in F: test.lua:4: attempt to index a nil value"), std::string::npos)
      << errors[0];
  EXPECT_TRUE(Log::Contains("first"));
  EXPECT_FALSE(Log::Contains("never"));
}

TEST_F(FramesTest, TheScriptsOfOneFrameShareOneBudgetAndCommandsWaitingAreBounded) {
  std::vector<std::string> errors;
  runner_->script->SetErrorSink([&errors](const std::string& m) { errors.push_back(m); });
  runner_->script->SetInstructionLimit(2'000'000);
  // Light when issued, heavy when played: each body alone is within the
  // budget, a thousand of them in one frame are not.
  ASSERT_TRUE(Lua("playing = false\n"
                  "function F()\n"
                  "  for i = 1, 1000 do Parallel(function() if playing then for j = 1, 1e5 do end end end) end\n"
                  "  playing = true\n"
                  "end"));
  bool ended = false;
  runner_->RunFunc("F", [&ended] { ended = true; });
  EXPECT_TRUE(ended);
  ASSERT_EQ(errors.size(), 1u);  // the body that ran out; the rest were not played
  EXPECT_NE(errors[0].find("test.lua:3: stopped after 2000000 instructions"), std::string::npos) << errors[0];
  Step();
  EXPECT_TRUE(Log::Contains("groups were not played: the scripts of the frame had spent their budget"));
  // The next frame has a budget of its own.
  runner_->script->SetInstructionLimit(script::State::kDefaultInstructionLimit);
  EXPECT_LT(Play("Delay(0.1)"), 0.5);
  // However many commands a function issues, at most so many wait to play.
  errors.clear();
  int played = 0;
  runner_->script->Register("Count", [&](script::Call&) {
    runner_->AddGameTask([&played](const TaskDone& done) {
      ++played;
      done();
    }, "Count");
  });
  ASSERT_TRUE(Lua("function F() for i = 1, 1e9 do Count() end end"));
  ended = false;
  runner_->RunFunc("F", [&ended] { ended = true; });
  EXPECT_TRUE(ended);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Count: 250000 commands already wait to play"), std::string::npos) << errors[0];
  EXPECT_EQ(played, 250000);
  EXPECT_EQ(GameStack::Waiting(), 0u);
}

TEST_F(FramesTest, AMissingChapterFunctionEndsItsFrameAtOnce) {
  bool ended = false;
  runner_->RunFunc("ApplyMission9Action0", [&] { ended = true; });
  EXPECT_TRUE(ended);
  EXPECT_EQ(runner_->busy, 0);
  EXPECT_TRUE(Log::Contains("ApplyMission9Action0 is not defined"));
}

TEST_F(FramesTest, ACommandWithNoFrameOpenIsAScriptError) {
  EXPECT_FALSE(Lua("Print('top level')"));
  EXPECT_TRUE(Log::Contains("Print was issued with no task frame open"));
  EXPECT_FALSE(Lua("Sequence(function() calls_from_body = true end)"));
  // The group reported it before running its body.
  EXPECT_TRUE(Lua("assert(calls_from_body == nil)"));
  EXPECT_TRUE(runner_->gameStacks.empty());
  // Popping with nothing open takes nothing.
  runner_->PopStack();
  EXPECT_TRUE(runner_->gameStacks.empty());
}

TEST_F(FramesTest, DelayZeroCompletesInTheSameCallAndWaitsEndWhenTheRunnerGoes) {
  bool zero = false;
  runner_->waitThenCallback(0, [&] { zero = true; });
  EXPECT_TRUE(zero);
  bool negative = false;
  runner_->waitThenCallback(-2, [&] { negative = true; });
  EXPECT_TRUE(negative);
  bool later = false;
  runner_->waitThenCallback(100, [&] { later = true; });
  Seconds(0.5);
  EXPECT_FALSE(later);
  runner_->SetDestroying();
  Step(0.021);
  EXPECT_TRUE(later);
}

TEST_F(FramesTest, SpaceHeldPlaysTheStoryFiveTimesFaster) {
  engine_.input().SetKeyHeld(Key::Space, true);
  const double t = Play("Delay(5)");
  EXPECT_NEAR(t, 1.0, 0.05);
  engine_.input().SetKeyHeld(Key::Space, false);
  Step();
  EXPECT_EQ(Time::timeScale(), 1.0f);
}

}  // namespace
}  // namespace mc::testing

namespace mc::testing {
namespace {

// Seeded random chapter functions: any mix of commands, groups nested in
// groups, bad arguments and runtime errors. Every frame still ends, and
// the runner is idle afterwards.
TEST_F(FramesTest, RandomFunctionsNeverLeaveTheStoryStuck) {
  std::uint64_t seed = 20261224;
  auto next = [&seed](int n) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>((seed >> 33) % static_cast<std::uint64_t>(n));
  };
  const char* atoms[] = {"Print('x')",      "Delay(0)",           "Delay(0.3)",          "FadeOut(1)",
                         "Walk('a', 'b', 1, true)", "SetActive('door', false)", "Play('x', 'y', 0.5)",
                         "StartDialog()",   "Say('nobody', '', 'k', '', '', '', '', false, false)", "EndDialog()",
                         "SetState('s', 'idle')", "MoveCamera('c', 1, 0, 0, false)", "ChangeLocation('nowhere')",
                         "Walk({}, 'b', 1, true)", "local t = nil; t.x = 1", "Delay('soon')",
                         "ShowLocationCaption('a', 'b')", "InvestigationCompleted()", "ShowChapterTitle()"};
  std::function<std::string(int)> body = [&](int depth) {
    std::string s;
    const int n = 1 + next(5);
    for (int i = 0; i < n; ++i) {
      const int pick = next(depth < 3 ? 24 : 19);
      if (pick >= 19) {
        s += (pick % 2 ? "Parallel(function() " : "Sequence(function() ") + body(depth + 1) + " end) ";
      } else {
        s += std::string(atoms[pick]) + " ";
      }
    }
    return s;
  };
  for (int round = 0; round < 200; ++round) {
    const std::string b = body(0);
    SCOPED_TRACE(b);
    ASSERT_TRUE(Lua("function F() " + b + " end"));
    bool ended = false;
    runner_->RunFunc("F", [&ended] { ended = true; });
    Until([&] { return ended; }, 10);
    ASSERT_TRUE(ended);
    ASSERT_EQ(runner_->busy, 0);
    ASSERT_TRUE(runner_->gameStacks.empty());
  }
}

}  // namespace
}  // namespace mc::testing
