// The sample story played through the automation commands, as a player
// would: the opening, stars paid for mission steps, a restart in the middle
// of the chapter, the chapter's end bringing in the next one, and the end of
// the story; at every line read, who speaks stands in the location and each
// of the cast on a spot of their own.

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/mergecase/app.h"
#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "game/localisation/localization_loader.h"
#include "game/services/backend.h"
#include "game/story/script_parser.h"
#include "tests/scenarios/game_scenario.h"

namespace mc::testing {
namespace {

class StoryScenario : public GameScenario {
 protected:
  void SetUp() override {
    GameScenario::SetUp();
    WriteDeviceId("feedfacefeedfacefeedfacefeedface");
  }
  void Start() {
    AppOptions o = Headless(5);
    o.clock = DateTime::FromCivil(2026, 12, 23, 18, 0, 0, DateTimeKind::Local);
    Launch(o);
  }
  void Restart() {
    app_.reset();
    Backend::ResetProcessState();
    Start();
  }
  // Waits in steps of 0.1 s until `done` holds; false after `seconds`.
  template <typename Pred>
  bool WaitFor(Pred done, double seconds = 20) {
    for (double t = 0; t < seconds; t += 0.1) {
      if (done()) return true;
      Run("wait 0.1");
    }
    return done();
  }
  // Taps through every line of the conversation that is showing or about to
  // start, until no line has come for two seconds.
  int TalkThrough(double patience = 3) {
    int lines = 0;
    double quiet = 0;
    while (quiet < patience && lines < 60) {
      // A location caption waits for its tap before the scene goes on.
      if (Shown("GameField/LocationCaption") && Run("tap GameField/LocationCaption/back") == "ok") {
        quiet = 0;
        Run("wait 1");
        continue;
      }
      if (Shown("GameField/Talk/frame")) CheckStage();
      if (Shown("GameField/Talk/frame") && Run("tap GameField/Talk/frame") == "ok") {
        ++lines;
        quiet = 0;
        Run("wait 0.6");
      } else {
        Run("wait 0.1");
        quiet += 0.1;
      }
    }
    return lines;
  }
  // Spends a star on the current step, as a served order of the story
  // customer would let the player do: the step is done, a star is paid.
  void PayStep(int mission) {
    // A level-up that came with the last step is collected first.
    for (int i = 0; i < 5 && Shown("GameField/NewLevel/frame/reward"); ++i) {
      Run("tap GameField/NewLevel/frame/reward");
      Run("wait 1");
    }
    const std::string status = "chapter0" + chapter_ + "_status_" + std::to_string(mission);
    const int s = text::ParseInt(Run("get " + status)).value_or(0);
    if (s < 100) Run("set " + status + " " + std::to_string(s + 100));
    Run("set Coins 1");
    // The star counter takes presses once the story's scene has played out
    // (its last lines read) and the bars are back.
    ASSERT_TRUE(WaitFor([&] {
      if (Shown("GameField/Talk/frame")) Run("tap GameField/Talk/frame");
      return !ScriptParser::instance || !ScriptParser::instance->PlaysAScene();
    }, 30));
    Run("wait 0.6");
    ASSERT_EQ(Run("tap GameField/TopBar/Coins"), "ok");
    ASSERT_TRUE(WaitFor([&] { return Shown("GameField/Tasks/frame/ok"); }, 2));
    ASSERT_EQ(Run("tap GameField/Tasks/frame/ok"), "ok");
    ASSERT_TRUE(WaitFor([&] { return Run("get Coins") == "0"; }, 3));
  }
  // Where a node of a location's tree stands: its own ground point, or that
  // of the nearest object above it that has one (a character's picture rides
  // on its walker).
  static bool FindOnStage(const nlohmann::json& node, const std::string& name, const nlohmann::json& above,
                          nlohmann::json& ground) {
    const nlohmann::json& here = node.contains("ground") ? node["ground"] : above;
    if (!node.value("shown", false)) return false;
    if (text::ToLower(node.value("name", "")) == name && here.is_array()) {
      ground = here;
      return true;
    }
    if (node.contains("children"))
      for (const auto& c : node["children"])
        if (FindOnStage(c, name, here, ground)) return true;
    return false;
  }
  // The stage at a line of dialogue, as the scene tree shows it: the one who
  // speaks stands in the location, and no two of the chapter's cast stand on
  // one spot (their half-tile footprints overlap).
  void CheckStage() {
    const ChapterData* chapter = ScriptParser::instance ? ScriptParser::instance->chapterData : nullptr;
    if (!chapter) return;
    std::string speaker;
    for (const char* plate : {"nameLeft", "nameRight"})
      if (Shown(std::string("GameField/Talk/frame/") + plate))
        speaker = TextAt(std::string("GameField/Talk/frame/") + plate + "/label");
    const std::string line = TextAt("GameField/Talk/frame/text");
    const std::string scene = Run("get OverrideLocation");
    const nlohmann::json stage = Tree(scene);
    SCOPED_TRACE(scene + ": " + speaker + ": " + line);
    ASSERT_TRUE(stage.is_object());
    ++linesOnStage_;
    std::vector<std::pair<std::string, nlohmann::json>> standing;
    bool speakerThere = false;
    for (const CharacterData* c : chapter->characters) {
      nlohmann::json at;
      if (!c || !FindOnStage(stage, text::ToLower(c->uid), nullptr, at)) continue;
      if (LocalizationLoader::Localize(c->localizedNameKey) == speaker) speakerThere = true;
      for (const auto& [other, where] : standing)
        EXPECT_FALSE(std::abs(at[0].get<double>() - where[0].get<double>()) < 0.5 &&
                     std::abs(at[1].get<double>() - where[1].get<double>()) < 0.5)
            << c->uid << " at " << at.dump() << " stands on " << other << " at " << where.dump();
      standing.emplace_back(c->uid, at);
    }
    EXPECT_TRUE(speakerThere) << speaker << " speaks but is not in the location";
  }
  std::string Position(const std::string& path) {
    auto j = Tree(path);
    return j.is_object() ? j["position"].dump() : "none";
  }

  std::string chapter_ = "0";
  int linesOnStage_ = 0;
};

TEST_F(StoryScenario, TheSampleStoryPlaysFromTheOpeningToItsEnd) {
  Start();
  // The opening: the chapter text, the title card that waits for a tap.
  ASSERT_TRUE(WaitFor([&] { return Shown("GameField/ChapterBegin"); }, 15));
  EXPECT_TRUE(WaitFor([&] { return Shown("GameField/ChapterTitle/tapToContinue"); }, 10));
  ASSERT_EQ(Run("tap GameField/ChapterTitle/back"), "ok");
  // Anna comes in and waves before the conversation: a longer wait.
  EXPECT_GE(TalkThrough(10), 5);
  EXPECT_EQ(Run("get OverrideLocation"), "office");
  EXPECT_EQ(Run("get chapter00"), "");  // mission 1, not yet begun
  // PlayLevel sent the player to the board; the opening ends with the first star.
  PayStep(0);
  EXPECT_EQ(Run("get chapter00_start"), "1");
  EXPECT_EQ(Run("get chapter00"), "1");
  EXPECT_EQ(Run("get TutorialStars"), "1");
  EXPECT_EQ(Run("get Exp"), "1");
  // Two lines, the detective's walk to the cabinet, the third line.
  EXPECT_GE(TalkThrough(10), 3);
  // Mission 2 takes two steps: 0 -> 100 -> 1 -> 101 -> the next mission.
  PayStep(1);
  EXPECT_EQ(Run("get chapter00_status_1"), "1");
  TalkThrough();
  // The location's restore entries so far (the office is build index 2):
  // one for where each of the two walkers stands, however often they walked.
  const int entries = text::ParseInt(Run("get chapter00_2_state_count")).value_or(0);
  EXPECT_EQ(entries, 2);
  EXPECT_TRUE(text::Contains(Run("get chapter00_2_state_0"), "=move="));
  // Where the last walks went (a walk ends on the path's last corner; the
  // restore puts a character on the point itself).
  const std::string desk = Position("office/office_desk");
  const std::string window = Position("office/office_window");
  ASSERT_NE(desk, "none");

  // A restart in the middle of the chapter: the location comes back as the
  // story left it, and the chapter restores instead of opening again.
  const std::string before = Run("keys");
  Restart();
  SCOPED_TRACE(before + "\n" + Run("keys"));
  // The stored location is used and deleted, and stored again once loaded.
  ASSERT_TRUE(WaitFor([&] { return Run("get OverrideLocation").empty(); }, 15));
  ASSERT_TRUE(WaitFor([&] { return Run("get OverrideLocation") == "office" && Position("office/anna") != "none"; }, 15));
  Run("wait 1");
  EXPECT_FALSE(Shown("GameField/ChapterBegin"));
  EXPECT_FALSE(Shown("GameField/ChapterTitle"));
  EXPECT_EQ(Position("office/anna"), desk);
  EXPECT_EQ(Position("office/vesperinIso"), window);
  EXPECT_EQ(Run("get chapter00"), "1");
  // Launch after launch the entries stay as they are: what the chapter puts
  // back on each start replaces what it wrote before.
  for (int launch = 0; launch < 3; ++launch) {
    SCOPED_TRACE(launch);
    Restart();
    ASSERT_TRUE(WaitFor([&] { return Run("get OverrideLocation") == "office" && Position("office/anna") != "none"; }, 15));
    Run("wait 1");
    EXPECT_EQ(Run("get chapter00_2_state_count"), "2");
    EXPECT_EQ(Position("office/anna"), desk);
  }

  PayStep(1);
  EXPECT_EQ(Run("get chapter00"), "2");
  TalkThrough();
  // The last step: the case is closed and pays its reward.
  const int gems = text::ParseInt(Run("get Gems")).value_or(0);
  PayStep(2);
  TalkThrough(10);  // the detective walks to the middle of the room first
  ASSERT_TRUE(WaitFor([&] { return Shown("GameField/InvestigationComplete/frame/play"); }, 10));
  EXPECT_EQ(text::ParseInt(Run("get Gems")).value_or(0), gems + 20);
  ASSERT_EQ(Run("tap GameField/InvestigationComplete/frame/play"), "ok");
  // The next chapter loads in its own location.
  ASSERT_TRUE(WaitFor([&] { return Run("get CurrentChapter") == "1"; }, 10));
  EXPECT_EQ(Run("get ChapterComplete"), "");
  ASSERT_TRUE(WaitFor([&] { return Run("get OverrideLocation") == "street"; }, 15));
  EXPECT_TRUE(WaitFor([&] { return Shown("GameField/VideoPlayer"); }, 5));
  EXPECT_TRUE(Shown("street"));
  // Chapter 2 has no header text: the title card counts the chapter itself.
  ASSERT_TRUE(WaitFor([&] { return Shown("GameField/ChapterTitle"); }, 15));
  EXPECT_EQ(TextAt("GameField/ChapterTitle/chapterNumber"), "Chapter 2");
  EXPECT_EQ(TextAt("GameField/ChapterTitle/chapterTitle"), "Lantern Street");
  ASSERT_TRUE(WaitFor([&] { return Shown("GameField/ChapterTitle/tapToContinue"); }, 10));
  ASSERT_EQ(Run("tap GameField/ChapterTitle/back"), "ok");
  TalkThrough(10);

  // Chapter 2: one step, two steps, then the last mission closes the case.
  chapter_ = "1";
  PayStep(0);
  TalkThrough();
  EXPECT_EQ(Run("get chapter01"), "1");
  PayStep(1);
  TalkThrough();
  PayStep(1);
  TalkThrough();
  EXPECT_EQ(Run("get chapter01"), "2");
  PayStep(2);
  TalkThrough();
  ASSERT_TRUE(WaitFor([&] { return Shown("GameField/InvestigationComplete/frame/play"); }, 10));
  ASSERT_EQ(Run("tap GameField/InvestigationComplete/frame/play"), "ok");
  // Every chapter is played: the game says so, and a star goes on no step.
  ASSERT_TRUE(WaitFor([&] { return Run("get CurrentChapter") == "2"; }, 10));
  ASSERT_TRUE(WaitFor([&] { return Shown("GameField/MessageBox/frame/okCenter"); }, 5));
  ASSERT_EQ(Run("tap GameField/MessageBox/frame/okCenter"), "ok");
  Run("wait 1");
  // The last mission's experience brought a level-up, and the fuller row of
  // customers its help: both taken in first.
  for (int i = 0; i < 5 && Shown("GameField/NewLevel/frame/reward"); ++i) {
    Run("tap GameField/NewLevel/frame/reward");
    Run("wait 1");
  }
  for (int i = 0; i < 5 && WaitFor([&] { return Shown("GameField/Tutorial"); }, 2); ++i) {
    Run("tap GameField/Tutorial");
    Run("wait 1");
  }
  // Every line read above had its speaker on the stage and each of the cast
  // on a spot of their own.
  EXPECT_GE(linesOnStage_, 15);
  Run("set Coins 1");
  const std::string gemsAtTheEnd = Run("get Gems");
  ASSERT_EQ(Run("tap GameField/TopBar/Coins"), "ok");
  Run("wait 1");
  EXPECT_FALSE(Shown("GameField/Tasks"));
  EXPECT_TRUE(Shown("GameField/MessageBox"));
  Run("wait 3");
  EXPECT_EQ(Run("get Coins"), "1");
  EXPECT_EQ(Run("get Gems"), gemsAtTheEnd);
}

TEST_F(StoryScenario, ALocationUnloadedWhileItsPeopleWalkEndsTheWalksAndTheStoryGoesOn) {
  Start();
  // The opening's cards, then Anna walks in; the location goes under her feet.
  for (const char* card : {"GameField/ChapterBegin/back", "GameField/ChapterTitle/back", "GameField/LocationCaption/back"}) {
    ASSERT_TRUE(WaitFor([&] { return Run(std::string("tap ") + card) == "ok"; }, 10)) << card;
    Run("wait 0.5");
  }
  Run("wait 1");
  ASSERT_FALSE(Shown("GameField/Talk/frame"));  // still walking
  ASSERT_EQ(Run("location street"), "ok");
  // The walks ended with their location: the conversation comes.
  EXPECT_TRUE(WaitFor([&] { return Shown("GameField/Talk/frame"); }, 15));
  EXPECT_TRUE(Log::Contains("Story: Walk of anna ends: its location was unloaded"));
}

}  // namespace
}  // namespace mc::testing
