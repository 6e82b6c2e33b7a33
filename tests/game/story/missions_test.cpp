// Loading chapters and playing their missions: the contract's functions,
// the stored progress, the chapter's roll-over and the values a stored or
// cloud copy may hold out of range.
#include "tests/game/link_stand_ins.h"
#include "game/customers/sprite_character.h"
#include "game/localisation/localization_loader.h"
#include "tests/game/story/story_test_support.h"

namespace mc::testing {
namespace {

// A chapter whose functions print their names; missions of 3 and 1 steps.
std::string Chapter(int season, int num, const std::string& extra = "") {
  // The text is spliced from raw string literals, so the `)` just before a closing quote ends the
  // literal and is not Lua. For season 0 and number 1 the call reads df:Chapter(0, 1, 'title',
  // ...). The number is also printed by the three chapter functions, which lets a test tell whose
  // function ran; the step functions print no chapter number.
  const std::string s = std::to_string(season), n = std::to_string(num);
  // Missions count from 0 in the data but from 1 in function names, while steps count from 0 in
  // both: mission 0, step 2 plays ApplyMission1Action2. `extra` comes last, so it can add globals,
  // replace a function defined above or run a statement while the text loads.
  return R"(
    function CreateChapter(df)
      return df:Chapter()" + s + ", " + n + R"(, 'title', {df:Character('vesperin', 'name_vesperin')}, {}, {}, nil, {})
    end
    function CreateInvestigation(df)
      return df:Investigation(1, {
        df:Mission(0, 'm1', {}, {df:SimpleAction()}, 3, {'optic_3'}, {}),
        df:Mission(1, 'm2', {}, {df:SimpleAction()}, 1, {'bag_1', 'cookie_2'}, {}),
      })
    end
    function CreateInteractiveEnvironment(df) return df:InteractiveEnvironment({}) end
    function PrepareLocation() Print('played PrepareLocation )" + n + R"(') end
    function StartInvestigation() Print('played StartInvestigation )" + n + R"(') end
    function InvestigationStarted() Print('played InvestigationStarted )" + n + R"(') end
    function ApplyMission1Action0() Print('played ApplyMission1Action0') end
    function ApplyMission1Action1() Print('played ApplyMission1Action1') end
    function ApplyMission1Action2() Print('played ApplyMission1Action2') end
    function ApplyMission2Action0() Print('played ApplyMission2Action0') end
  )" + extra;
}

class MissionsTest : public StoryTest {
 protected:
  ScriptParser* Load(const std::vector<std::string>& chapters, const std::string& common = "") {
    MakeRunner(chapters, common);
    Step();  // the first frame loads the chapter
    return runner_;
  }
  int Status() const { return runner_->GetCurrentMissionStatus(); }
  bool Played(const std::string& line) const { return Log::Contains("played " + line); }
};

TEST_F(MissionsTest, StepsRunThroughTheirStatusesAndPlayTheirFunctions) {
  Load({Chapter(0, 0), Chapter(0, 1)});
  ASSERT_EQ(runner_->GetChapterId(), "chapter00");
  EXPECT_EQ(runner_->GetMaxMissions(), 2);
  EXPECT_EQ(runner_->GetCurrentMissionActionCount(), 3);
  EXPECT_EQ(runner_->GetCurrentMissionActionCost(), std::vector<std::string>{"optic_3"});
  EXPECT_EQ(runner_->GetCurrentMissionFnc(), "ApplyMission1Action0");

  // Status k means step k is open, and 100 + k means it is done but not yet played.
  // CompleteMission goes from k to 100 + k; NextMission plays the step's function and opens k + 1.
  // After 102, the last of three steps, the next mission opens at status 0.
  const int expected[] = {0, 100, 1, 101, 2, 102};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Status(), expected[2 * i]);
    runner_->CompleteMission();
    runner_->CompleteMission();  // twice in a row: still 100 + k
    EXPECT_EQ(Status(), expected[2 * i + 1]);
    EXPECT_FALSE(runner_->GetCurrentMissionActionCost());  // a done step orders nothing
    runner_->NextMission();
    EXPECT_TRUE(Played("ApplyMission1Action" + std::to_string(i)));
  }
  EXPECT_EQ(runner_->GetCurrentMission(), 1);
  EXPECT_EQ(Status(), 0);
  // Experience is given for the finished mission, not for its steps: three steps have added 1.
  EXPECT_EQ(Backend::GetInt("Exp", 0), 1);
  EXPECT_EQ(runner_->GetCurrentMissionActionCost(), (std::vector<std::string>{"bag_1", "cookie_2"}));
}

TEST_F(MissionsTest, PayingForAnOpenStepFinishesTheMission) {
  Load({Chapter(0, 0)});
  // Step 1 is open, not done. From 101 NextMission would go on to step 2, but from 1 it plays step
  // 1 and closes the whole mission, so step 2 is skipped.
  runner_->SetCurrentMissionStatus(1);
  runner_->NextMission();
  EXPECT_TRUE(Played("ApplyMission1Action1"));
  EXPECT_EQ(runner_->GetCurrentMission(), 1);
  EXPECT_EQ(Status(), 0);
}

TEST_F(MissionsTest, TheLastStepCompletesTheChapterAndTheNextOneLoads) {
  Load({Chapter(0, 0), Chapter(0, 1)});
  // Mission 1 is the last of the two and has a single step, so one NextMission call ends the
  // chapter.
  Backend::SetInt("chapter00", 1);
  // The override is stored both as a number and as a string under one key; the roll-over has to
  // remove both, or HasKey below would still find it.
  Backend::SetInt("OverrideLocation", 3);
  Backend::SetString("OverrideLocation", "street");
  bool sawComplete = false;
  runner_->script->Register("Peek", [&](script::Call&) { sawComplete = Backend::GetInt("ChapterComplete", 0) == 1; });
  // Replaces the step function after the chapter has loaded, since loading defines the chapter's
  // own. Peek reads the flag while the function body runs, and the Delay keeps the frame open so
  // that the state before the roll-over can be checked.
  ASSERT_TRUE(Lua("function ApplyMission2Action0() Peek() Delay(1) end"));
  runner_->NextMission();
  EXPECT_TRUE(sawComplete);  // stored before the step function runs
  EXPECT_EQ(runner_->GetCurrentMission(), 1);  // stays on the last
  EXPECT_EQ(Backend::GetInt("Exp", 0), 1);
  // The chapter number moves only when the step function's frame has ended, about one second
  // later.
  EXPECT_EQ(Backend::GetInt("CurrentChapter", 0), 0);
  Seconds(1.2);
  EXPECT_EQ(Backend::GetInt("CurrentChapter", 0), 1);
  EXPECT_FALSE(Backend::HasKey("ChapterComplete"));
  EXPECT_FALSE(Backend::HasKey("OverrideLocation"));
  // The same frame loaded the next chapter.
  EXPECT_EQ(runner_->GetChapterId(), "chapter01");
  EXPECT_TRUE(Played("StartInvestigation 1"));
}

TEST_F(MissionsTest, AChapterCompletedWhileTheAppClosesRollsOverOnQuit) {
  Load({Chapter(0, 0), Chapter(0, 1)});
  // This is the state between the last step's start and the end of its frame: the flag is stored
  // but the chapter number has not moved. Quitting there must do the roll-over itself.
  Backend::SetInt("ChapterComplete", 1);
  runner_->OnApplicationQuit();
  EXPECT_EQ(Backend::GetInt("CurrentChapter", 0), 1);
  EXPECT_TRUE(runner_->IsDestroying());
}

TEST_F(MissionsTest, OutOfRangeProgressReadsAsNothingToDo) {
  Load({Chapter(0, 0)});
  struct Case {
    int mission, status, steps;
    bool cost;
  };
  // Mission 0 has three steps, so statuses 0 to 2 are open and 100 to 102 are done; done ones keep
  // the step count but order nothing. Anything else, such as 3, 57, 103 or -4, reads as no steps
  // and no cost. Mission 2 is already past the end of the two missions.
  const Case cases[] = {
      {0, 0, 3, true},   {0, 2, 3, true},    {0, 3, 0, false},  {0, 57, 0, false}, {0, 99, 0, false},
      {0, 100, 3, false}, {0, 102, 3, false}, {0, 103, 0, false}, {0, -4, 0, false}, {1, 0, 1, true},
      {2, 0, 0, false},  {7, 0, 0, false},   {-3, 0, 3, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.mission) + "/" + std::to_string(k.status));
    Backend::SetInt("chapter00", k.mission);
    // A negative mission is read as mission 0, so its status has to be stored under mission 0's
    // key for the row to take effect.
    Backend::SetInt("chapter00_status_" + std::to_string(k.mission < 0 ? 0 : k.mission), k.status);
    EXPECT_EQ(runner_->GetCurrentMissionActionCount(), k.steps);
    EXPECT_EQ(runner_->GetCurrentMissionActionCost().has_value(), k.cost);
  }
  // A stored mission below 0 reads as the first, with a log line.
  EXPECT_TRUE(Log::Contains("is below 0; reading 0"));
}

TEST_F(MissionsTest, TheChapterFunctionsFollowTheStartKeyAndTheTutorial) {
  Load({Chapter(0, 0)});
  EXPECT_TRUE(Played("PrepareLocation 0"));
  EXPECT_TRUE(Played("StartInvestigation 0"));
  EXPECT_EQ(Backend::GetInt("chapter00_start", 0), 1);
  // A restart: the chapter was started before, so it is restored, not opened.
  Log::ClearCaptured();
  // Only the runner goes; the stored start key stays and decides which function the next load
  // plays.
  GameObject::DestroyImmediate(runner_->gameObject());
  Load({Chapter(0, 0)});
  EXPECT_TRUE(Played("InvestigationStarted 0"));
  EXPECT_FALSE(Played("StartInvestigation 0"));
  // With the board tutorial unfinished the opening plays again.
  Log::ClearCaptured();
  GameObject::DestroyImmediate(runner_->gameObject());
  // The start key is still 1 here, so the unfinished tutorial has to outweigh it.
  Backend::SetInt("Tutorial", 3);
  Load({Chapter(0, 0)});
  EXPECT_TRUE(Played("StartInvestigation 0"));
}

TEST_F(MissionsTest, AnOpeningThatFailsIsNotStoredAsPlayed) {
  // It fails in its own body, or in a group it played after a wait.
  const char* openings[] = {
      "function StartInvestigation() Print('opening') local t = nil; t.x = 1 end",
      "function StartInvestigation() Print('opening') Delay(1) Sequence(function() if played then local t = nil; "
      "t.x = 1 end played = true end) end",
  };
  for (const char* opening : openings) {
    SCOPED_TRACE(opening);
    Backend::DeleteKey("chapter00_start");
    Load({Chapter(0, 0, opening)});
    Seconds(1.5);
    EXPECT_FALSE(runner_->IsBusy());
    EXPECT_FALSE(Backend::HasKey("chapter00_start"));
    EXPECT_TRUE(Log::Contains("the opening of chapter00 stopped on a script error"));
    // The next start plays the opening again.
    Log::ClearCaptured();
    GameObject::DestroyImmediate(runner_->gameObject());
    Load({Chapter(0, 0, opening)});
    EXPECT_TRUE(Log::Contains("opening"));
    EXPECT_FALSE(Played("InvestigationStarted 0"));
    GameObject::DestroyImmediate(runner_->gameObject());
    Log::ClearCaptured();
  }
}

TEST_F(MissionsTest, AChapterCannotBreakWhatTheNextOneSees) {
  // The common code adds a helper to string; chapter 0 breaks the commands
  // and the libraries; chapter 1 finds them as the common code left them.
  const std::string breaker = R"(
    Walk = nil
    Print = function() end
    bit32.band = nil
    string.upper = function() return 'hacked' end
    table.concat = nil
    math.max = nil
  )";
  const std::string checker = R"(
    function StartInvestigation()
      Print(bit32.band(6, 3) .. string.upper('ok') .. ('ok'):upper() .. table.concat({'a', 'b'}) .. math.max(1, 2)
            .. string.shout('x') .. ('y'):shout())
      Walk('nobody', 'nowhere', 1, false)
    end
  )";
  Load({Chapter(0, 0, breaker), Chapter(0, 1, checker)}, "function string.shout(s) return s .. '!' end");
  Backend::SetInt("ChapterComplete", 1);
  runner_->CheckNextChapter();
  runner_->chapterStarted = false;
  Log::ClearCaptured();
  Step();
  EXPECT_EQ(runner_->GetChapterId(), "chapter01");
  EXPECT_TRUE(Log::Contains("2OKOKab2x!y!")) << Log::Captured().size();
  EXPECT_EQ(Backend::GetInt("chapter01_start", 0), 1);
}

TEST_F(MissionsTest, ANewChapterNeverRunsTheFunctionsOfTheOldOne) {
  // Chapter 1 has no InvestigationStarted and no step functions of its own.
  const std::string lean = R"(
    function CreateChapter(df) return df:Chapter(0, 1, 't', {}, {}, {}, nil, {}) end
    function CreateInvestigation(df) return df:Investigation(1, {df:Mission(0, 'm', {}, {}, 1, {}, {})}) end
    function CreateInteractiveEnvironment(df) return df:InteractiveEnvironment({}) end
    function PrepareLocation() end
    function StartInvestigation() end)";
  // With the start key set, loading chapter 1 asks for InvestigationStarted, which its text does
  // not define. If chapter 0's function were still a global, it would run in its place.
  Backend::SetInt("chapter01_start", 1);
  Load({Chapter(0, 0, "function Helper() return 1 end"), lean});
  Backend::SetInt("ChapterComplete", 1);
  runner_->CheckNextChapter();
  // Lets the next frame load a chapter again; CheckNextChapter has already moved the stored number
  // on.
  runner_->chapterStarted = false;
  Log::ClearCaptured();
  Step();
  EXPECT_EQ(runner_->GetChapterId(), "chapter01");
  EXPECT_TRUE(Log::Contains("InvestigationStarted is not defined"));
  EXPECT_FALSE(Played("InvestigationStarted 0"));
  // The same check for step functions: chapter 0 defined ApplyMission1Action0 and chapter 1 does
  // not, so the call must find nothing.
  runner_->NextMission();
  EXPECT_TRUE(Log::Contains("ApplyMission1Action0 is not defined"));
  EXPECT_FALSE(Played("ApplyMission1Action0"));
  // Globals outside the contract stay for later chapters.
  EXPECT_TRUE(Lua("assert(Helper() == 1)"));
}

TEST_F(MissionsTest, StoredChapterNumbersOutOfRange) {
  Backend::SetInt("CurrentChapter", 5);
  Load({Chapter(0, 0), Chapter(0, 1)});
  // 5 is cut to 2, the number of chapters, which stands for "all finished" rather than for a
  // chapter.
  EXPECT_EQ(Backend::GetInt("CurrentChapter", 0), 2);
  EXPECT_TRUE(runner_->ChaptersFinished());
  EXPECT_EQ(runner_->GetChapterId(), "none");
  // After the last chapter the counters still ask: nothing to do, no division by zero.
  EXPECT_EQ(runner_->GetMaxMissions(), 0);
  EXPECT_EQ(runner_->GetCurrentMissionActionCount(), 0);
  EXPECT_FALSE(runner_->GetCurrentMissionActionCost());

  GameObject::DestroyImmediate(runner_->gameObject());
  Backend::SetInt("CurrentChapter", -7);
  Load({Chapter(0, 0), Chapter(0, 1)});
  EXPECT_EQ(runner_->GetChapterId(), "chapter00");
  // The default of -1 shows that 0 was really written back; a missing key would read as -1 and
  // fail.
  EXPECT_EQ(Backend::GetInt("CurrentChapter", -1), 0);
  EXPECT_TRUE(Log::Contains("CurrentChapter -7 is below 0"));
}

TEST_F(MissionsTest, ChapterLoadingMergesItsTextsAndWarnsOfAnAmbiguousId) {
  GameObject::Create("Texts")->AddComponent<LocalizationLoader>("hello\tHi\tHi\tHi\tHi\tHi\tHi\tHi\n");
  MakeRunner({Chapter(1, 12, "Print('top level')")});
  // The texts must be in place before the first frame, which loads the chapter and merges them.
  // That is why this test calls MakeRunner and Step itself instead of Load.
  runner_->chapters[0].localization = {"s01c12_chapter_title=The Locked Room\nhello=Overridden\n"};
  Step();
  EXPECT_EQ(LocalizationLoader::Localize("s01c12_chapter_title"), "The Locked Room");
  EXPECT_EQ(LocalizationLoader::Localize("hello"), "Hi");  // a key the table holds keeps its text
  EXPECT_TRUE(Log::Contains("chapter112"));
  // Season 1 chapter 12 shares the id "chapter112" with season 11 chapter 2, so the two would
  // share stored progress keys. The warning names the other chapter.
  EXPECT_TRUE(Log::Contains("season 11, chapter 2"));
  // The command at the top level of the text was an error; the chapter still loaded.
  EXPECT_TRUE(Log::Contains("Print was issued with no task frame open"));
  EXPECT_EQ(runner_->GetMaxMissions(), 2);
}

TEST_F(MissionsTest, TheCustomersAndTheStoryCharacterAreServedThroughTheLinks) {
  CustomersStandIn row;
  Load({Chapter(0, 0)});
  EXPECT_EQ(row.inits, 1);
  ASSERT_TRUE(links::story);
  EXPECT_EQ(links::story->StoryOrders(), std::vector<std::string>{"optic_3"});
  links::story->CompleteMission();
  EXPECT_EQ(Status(), 100);
  links::story->NextMission();
  EXPECT_EQ(row.deletes, 0);  // the mission goes on: no card leaves
  EXPECT_EQ(row.orders, 1);   // but the row takes the open step's order at once
  runner_->SetCurrentMissionStatus(102);
  links::story->NextMission();
  EXPECT_EQ(row.deletes, 1);
  EXPECT_EQ(row.orders, 2);
  EXPECT_EQ(links::story->ChapterId(), "chapter00");
}

}  // namespace
}  // namespace mc::testing
