// The story's windows on a real board screen: the tasks window and its star,
// the new-task banner, the dialogue and the chapter presentations.
#include "game/localisation/localization_loader.h"
#include "game/story/presentation.h"
#include "game/story/script_parser.h"
#include "game/screens/story_builder.h"
#include "game/story/talk.h"
#include "game/story/tasks.h"
#include "tests/game/screen/board_screen_support.h"

namespace mc::testing {
namespace {

// A chapter of `missions` missions; mission 1 takes 3 steps, mission 2 nine.
std::string ChapterOf(int missions) {
  // The loop counts missions from 0, so i == 0 is the three-step mission and i == 1 the nine-step
  // one; all later ones have a single step. Each entry ends in a comma, which Lua accepts after
  // the last field of a table, so the last mission needs no special case.
  std::string list;
  for (int i = 0; i < missions; ++i)
    list += "df:Mission(" + std::to_string(i) + ", 'm', {}, {}, " + (i == 0 ? "3" : i == 1 ? "9" : "1") +
            ", {'optic_1'}, {}),";
  // The 0 and 1 given to df:Chapter must agree with the rest of the tests: they look for the id
  // "chapter01", text keys beginning "s00c01" and the heading "Chapter 2", where the number shown
  // is one higher.
  return R"(
    function CreateChapter(df)
      return df:Chapter(0, 1, 't', {df:Character('vesperin', 'name_v'), df:Character('anna', 'name_a')}, {}, {}, nil, {})
    end
    function CreateInvestigation(df) return df:Investigation(1, {)" + list + R"(}) end
    function CreateInteractiveEnvironment(df) return df:InteractiveEnvironment({}) end
    function PrepareLocation() end
    function InvestigationStarted() end
    function StartInvestigation() end
  )";
}

// One row per key, with the same text in all seven columns, so the tests read the same words
// whichever column is in use. The blank after "Chapter" matters: the number is joined straight to
// it to give "Chapter 2".
const char* kTexts =
    "chapternumber\tChapter \tChapter \tChapter \tChapter \tChapter \tChapter \tChapter \n"
    "name_v\tVesperin\tVesperin\tVesperin\tVesperin\tVesperin\tVesperin\tVesperin\n";

class StoryWindowsTest : public BoardScreenTest {
 protected:
  // The texts and the board screen come first, then the windows built on that screen, then the
  // runner made from the same pack. The frame stepped before the check lets the runner start its
  // chapter; if the id is wrong, the fatal assertion keeps the test body from running.
  void SetUp() override {
    GameObject::Create("Texts")->AddComponent<LocalizationLoader>(kTexts);
    Build(true);
    ChapterPack pack;
    // Eight missions make each one worth 12.5 percent, which shows whether the window rounds or
    // cuts. The text keys count missions from 1, so "mission_3" belongs to stored mission 2.
    pack.chapters.push_back({ChapterOf(8), "c.lua", {"s00c01_new_chapter_title=The Case\ns00c01_mission_3=Ask Anna\n"}, ""});
    pack.portraits = {{"vesperin", {"default", "thinking"}}, {"anna", {"default", "angry"}}, {"bruno", {"default"}}};
    story = BuildStoryWindows(f->gameObject(), *f, pack);
    runner = BuildStoryRunner(pack, 1);
    Step();
    ASSERT_EQ(runner->GetChapterId(), "chapter01");
  }
  void Wait(double seconds) { engine_.Advance(seconds); }
  GameObject* Child(Component* c, const std::string& path) { return c->gameObject()->FindChild(path); }
  // An object counts as shown only when its parents are active too. A path that finds nothing also
  // gives false, so pair an EXPECT_FALSE with a check that the same path can be shown.
  bool ShownAt(Component* c, const std::string& path) {
    GameObject* o = Child(c, path);
    return o && o->activeInHierarchy();
  }
  std::string TextAt(Component* c, const std::string& path) {
    GameObject* o = Child(c, path);
    Text* t = o ? o->GetComponent<Text>() : nullptr;
    return t ? t->text : "<none>";
  }
  StoryScreen story;
  ScriptParser* runner = nullptr;
};

TEST_F(StoryWindowsTest, TheTasksWindowShowsTheChapterAndItsProgress) {
  // A status of 100 + n means n steps done: 102 ticks two of three boxes, and 108 would tick eight
  // but only six exist. Progress counts finished missions alone and drops the fraction: 1 of 8 is
  // 12.5, shown as 12%, and 7 of 8 is 87.5, shown as 87%. A mission of one step has no boxes, and
  // mission 9 of 8 stays at 100%.
  struct Case {
    int mission, status;
    const char* progress;
    int boxes, ticks;
  };
  // Nine steps have six boxes: the ticks beyond them are dropped.
  const Case cases[] = {{0, 0, "0%", 3, 0},    {0, 102, "0%", 3, 2}, {0, 101, "0%", 3, 1},
                        {1, 108, "12%", 6, 6}, {1, 103, "12%", 6, 3}, {2, 0, "25%", 0, 0},
                        {7, 0, "87%", 0, 0},   {9, 0, "100%", 0, 0}};
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.mission) + "/" + std::to_string(k.status));
    // Both values are stored before Show, because the window takes its contents from them when it
    // opens.
    Backend::SetInt("chapter01", k.mission);
    Backend::SetInt("chapter01_status_" + std::to_string(k.mission), k.status);
    story.tasks->Show(nullptr);
    EXPECT_EQ(TextAt(story.tasks, "frame/chapterProgress"), k.progress);
    int boxes = 0, ticks = 0;
    for (int i = 0; i < 6; ++i) {
      boxes += ShownAt(story.tasks, "frame/steps/box" + std::to_string(i));
      ticks += ShownAt(story.tasks, "frame/steps/box" + std::to_string(i) + "/tick");
    }
    EXPECT_EQ(boxes, k.boxes);
    EXPECT_EQ(ticks, k.ticks);
  }
  EXPECT_EQ(TextAt(story.tasks, "frame/chapterNumber"), "Chapter 2");
  // No "_chapter_title" text: the "_new_chapter_title" one.
  EXPECT_EQ(TextAt(story.tasks, "frame/chapterTitle"), "The Case");
  Backend::SetInt("chapter01", 2);
  story.tasks->Show(nullptr);
  EXPECT_EQ(TextAt(story.tasks, "frame/missionTask"), "Ask Anna");
}

TEST_F(StoryWindowsTest, ProgressWithNoMissionsIsNothing) {
  // Without investigation data there is no mission count to divide by, and the window must still
  // open with a percentage.
  runner->investigationData = nullptr;
  story.tasks->Show(nullptr);
  EXPECT_EQ(TextAt(story.tasks, "frame/chapterProgress"), "0%");
}

TEST_F(StoryWindowsTest, BeforeTheFirstStarTheWindowCanOnlyBeLeftByTheBackKey) {
  story.tasks->Show([] {});
  EXPECT_FALSE(ShownAt(story.tasks, "frame/close"));
  EXPECT_TRUE(ShownAt(story.tasks, "frame/hand"));
  story.tasks->back->Click();  // not interactable
  EXPECT_FALSE(story.tasks->back->IsInteractable());
  engine_.input().PressKey(Key::Escape);
  Wait(1);
  EXPECT_FALSE(story.tasks->visible());
  // One star counted here is enough to swap the pointing hand for the close button the next time
  // the window is shown.
  Backend::SetInt("TutorialStars", 1);
  story.tasks->Show([] {});
  EXPECT_TRUE(ShownAt(story.tasks, "frame/close"));
  EXPECT_FALSE(ShownAt(story.tasks, "frame/hand"));
}

TEST_F(StoryWindowsTest, WithoutStarsOkOpensTheOutOfStarsWindow) {
  // The stars that pay for steps are stored under "Coins", so zero here means the player cannot
  // pay.
  Backend::SetInt("Coins", 0);
  int applied = 0;
  story.tasks->Show([&] { ++applied; });
  story.tasks->ok->Click();
  Wait(1);
  EXPECT_EQ(applied, 0);
  EXPECT_FALSE(story.tasks->visible());
  EXPECT_TRUE(Shown(f->coinsWindow));
}

TEST_F(StoryWindowsTest, AStarFliesAndIsSpentWithTheStepItPaysFor) {
  // Two stars are needed: the first flight lands and takes the count from 2 to 1, and the second
  // is broken off and must leave it at 1.
  Backend::SetInt("Coins", 2);
  int applied = 0;
  story.tasks->Show([&] { ++applied; });
  story.tasks->ok->Click();
  // The button is locked during the flight, so a second click cannot send another star for the
  // same step.
  EXPECT_FALSE(story.tasks->ok->interactable);
  ASSERT_NE(story.tasks->flyingStar(), nullptr);
  EXPECT_EQ(f->mode, 1);  // the location view
  // In flight: nothing spent yet, nothing applied.
  Step();
  EXPECT_EQ(Backend::GetInt("Coins", 0), 2);
  EXPECT_EQ(applied, 0);
  Wait(1);
  // Landing does three things together: it takes the star, calls the callback and counts the star
  // in TutorialStars. The window itself closes only later, hence the second wait below.
  EXPECT_EQ(Backend::GetInt("Coins", 0), 1);
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(Backend::GetInt("TutorialStars", 0), 1);
  Wait(1);
  EXPECT_FALSE(story.tasks->visible());
  // Opened again and closed mid-flight: the star is not spent.
  story.tasks->Show([&] { ++applied; });
  story.tasks->ok->Click();
  story.tasks->Close();
  // Two seconds is longer than the whole flight took above, so a star that was still on its way
  // would have landed and been counted by now.
  Wait(2);
  EXPECT_EQ(Backend::GetInt("Coins", 0), 1);
  EXPECT_EQ(applied, 1);
  story.tasks->Show([&] { ++applied; });
  EXPECT_EQ(story.tasks->flyingStar(), nullptr);
}

TEST_F(StoryWindowsTest, AfterTheLastChapterTheStarsGoOnNoStep) {
  Backend::SetInt("Coins", 3);
  Backend::SetInt("TutorialStars", 1);
  // The last step of the last mission of the only chapter is done: its star ends the story.
  Backend::SetInt("chapter01", 7);
  // Mission 7 is the eighth and has one step, so a status of 100, no step done yet, is one star
  // away from the end.
  Backend::SetInt("chapter01_status_7", 100);
  runner->ApplyStar();
  Wait(1);
  ASSERT_TRUE(runner->ChaptersFinished());
  ASSERT_TRUE(Shown(f->messageBox));
  // The first message has to be dismissed, or the later check for a message box would pass without
  // the click on the star counter having opened one.
  screen.messageBox->okCenter->Click();
  Wait(1);
  // The star counter, a story portrait and a paid story order all open the window with a step to pay.
  Log::ClearCaptured();
  f->addCoins->GetComponent<Button>()->Click();
  EXPECT_FALSE(story.tasks->visible());
  EXPECT_TRUE(Shown(f->messageBox));
  EXPECT_EQ(screen.messageBox->title->text, "chapter_complete_header");
  Wait(2);
  EXPECT_EQ(Backend::GetInt("Coins", 0), 3);
  // The function names count missions from 1 and actions from 0, so this is the last step again.
  // The log was emptied after that step was really paid, so finding the name now would mean it was
  // run a second time.
  EXPECT_FALSE(Log::Contains("ApplyMission8Action0"));
  // Looking without paying still shows the window.
  story.tasks->Show(nullptr);
  EXPECT_TRUE(story.tasks->visible());
}

TEST_F(StoryWindowsTest, TheNewTaskBannerSlidesInRestsAndLeaves) {
  Backend::SetInt("chapter01", 2);
  bool gone = false;
  story.newTask->Show([&] { gone = true; });
  EXPECT_EQ(TextAt(story.newTask, "frame/missionTask"), "Ask Anna");
  // The waits follow the banner's life: at 0.7 s it rests, at 4.2 s it is still there, and at 4.6
  // s it has left and called back. Changing its timing means moving these three points together.
  Wait(0.7);
  EXPECT_FLOAT_EQ(story.newTask->frame->localPosition.x, NewTask::kRestX);
  Wait(3.5);
  EXPECT_FALSE(gone);
  EXPECT_TRUE(NewTask::IsVisible());
  Wait(0.4);
  EXPECT_TRUE(gone);
  EXPECT_FALSE(NewTask::IsVisible());
  EXPECT_NEAR(story.newTask->frame->localPosition.x, 400, 10);
}

TEST_F(StoryWindowsTest, DialogueLinesPortraitsAndSkipping) {
  Talk& talk = *story.talk;
  const CharacterData* vesperin = runner->chapterData->characters[0];
  const CharacterData* anna = runner->chapterData->characters[1];
  talk.Show();
  // Counts finished lines: a line calls back once, whether it ends by a tap, by skipping or
  // because the conversation was already skipped.
  int said = 0;
  // Only the part after the colon names the portrait, so "spec:angry" shows "angry".
  talk.Say(anna, "spec:angry", "line1", "vesperin", "", "", "", false, false, [&] { ++said; });
  EXPECT_TRUE(talk.visible());
  EXPECT_TRUE(ShownAt(&talk, "portraits/anna/angry"));
  EXPECT_FALSE(ShownAt(&talk, "portraits/anna/default"));
  // Someone else speaks: the detective's portrait shows too.
  EXPECT_TRUE(ShownAt(&talk, "portraits/vesperin/default"));
  EXPECT_TRUE(ShownAt(&talk, "frame/nameRight"));
  EXPECT_FALSE(ShownAt(&talk, "frame/nameLeft"));
  // The texts have no row for "name_a", so the label shows the key itself.
  EXPECT_EQ(TextAt(&talk, "frame/nameRight/label"), "name_a");
  talk.next->Click();
  talk.next->Click();  // twice: the line completes once
  EXPECT_EQ(said, 1);

  // The detective speaks from the left and others from the right. Here the name key is passed in
  // the call, and it is looked up in the texts.
  talk.Say(vesperin, "smile", "line2", "", "name_v", "", "", false, false, [&] { ++said; });
  EXPECT_TRUE(ShownAt(&talk, "frame/nameLeft"));
  EXPECT_EQ(TextAt(&talk, "frame/nameLeft/label"), "Vesperin");
  // No expression of that name: the default one.
  EXPECT_TRUE(ShownAt(&talk, "portraits/vesperin/default"));

  // Skipping finishes the line on screen at once, which brings the count to 2 before any frame
  // passes; the window is checked as closed only after a second.
  talk.skip->Click();
  EXPECT_EQ(said, 2);
  Wait(1);
  EXPECT_FALSE(talk.visible());
  // The rest of the conversation ends at once and the window stays closed.
  talk.Say(anna, "", "line3", "", "", "", "", false, false, [&] { ++said; });
  EXPECT_EQ(said, 3);
  EXPECT_FALSE(talk.visible());
  Step();
  EXPECT_FALSE(talk.visible());
  // A new conversation shows lines again.
  talk.Show();
  talk.Say(anna, "", "line4", "", "", "", "", false, false, [&] { ++said; });
  EXPECT_TRUE(talk.visible());
  EXPECT_EQ(said, 3);
}

TEST_F(StoryWindowsTest, TheChapterBeginTextReportsAfterItsTimeOrTheFirstTap) {
  int done = 0;
  story.chapterBegin->Show("intro", [&] { ++done; });
  EXPECT_TRUE(ChapterBegin::IsVisible());
  // The two waits lie on either side of three seconds: nothing at 2.9 s, the callback by 3.1 s.
  Wait(2.9);
  EXPECT_EQ(done, 0);
  Wait(0.2);
  EXPECT_EQ(done, 1);
  Wait(1);
  EXPECT_FALSE(ChapterBegin::IsVisible());

  story.chapterBegin->Show("intro", [&] { ++done; });
  Step();
  story.chapterBegin->back->Click();
  story.chapterBegin->back->Click();
  Step();
  EXPECT_EQ(done, 2);
  // This wait runs past the three seconds after which the text would end by itself, so it shows
  // that a tap also stops the timed ending from reporting again.
  Wait(4);
  EXPECT_EQ(done, 2);
}

TEST_F(StoryWindowsTest, TheTitleCardWaitsForATapThatCountsOnce) {
  int done = 0;
  story.chapterTitle->Show([&] { ++done; });
  EXPECT_EQ(TextAt(story.chapterTitle, "chapterTitle"), "The Case");
  EXPECT_EQ(TextAt(story.chapterTitle, "chapterNumber"), "Chapter 2");
  EXPECT_FALSE(ShownAt(story.chapterTitle, "tapToContinue"));
  Wait(3.5);
  EXPECT_TRUE(ShownAt(story.chapterTitle, "tapToContinue"));
  // The hint's opacity follows the card's own clock from the third second: it starts at 0, and at
  // 3.5 s it is the sine of 0.5, about 0.48. The absolute value keeps it from going negative as it
  // pulses.
  EXPECT_NEAR(story.chapterTitle->tapToContinue->color.a, std::fabs(std::sin(story.chapterTitle->time - 3)), 1e-4);
  Wait(10);
  EXPECT_EQ(done, 0);  // only a tap ends it
  EXPECT_TRUE(f->IsPaused());
  story.chapterTitle->back->Click();
  story.chapterTitle->back->Click();
  engine_.input().PressKey(Key::Escape);
  Wait(1);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(ChapterTitle::IsVisible());
}

TEST_F(StoryWindowsTest, TheInvestigationCompleteWindowPaysTheRewardOnce) {
  Backend::SetInt("Gems", 50);
  int done = 0;
  story.investigationComplete->Show(20, [&] { ++done; });
  // The gems are added as the window opens, 50 + 20, and do not wait for the play button.
  EXPECT_EQ(Backend::GetInt("Gems", 0), 70);
  EXPECT_EQ(TextAt(story.investigationComplete, "frame/reward"), "+20");
  EXPECT_FALSE(ShownAt(story.investigationComplete, "frame/picture"));
  Wait(1.6);
  EXPECT_TRUE(ShownAt(story.investigationComplete, "frame/picture"));
  story.investigationComplete->play->Click();
  story.investigationComplete->play->Click();
  Wait(1);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(InvestigationComplete::IsVisible());
}

TEST_F(StoryWindowsTest, TheVideoShowsItsSubtitlesAndItsSkipButton) {
  // The headless video has no real clip behind it, so the test sets its picture and its end by
  // hand through this reference.
  auto& video = static_cast<HeadlessVideo&>(*platform_.video);
  GameVideoPlayer& player = *story.video;
  // The last field chooses the centred label. At 1.5 s the first two lines have both started, yet
  // only the first shows; at 4 s the third is up in the centre.
  player.subtitles = {{0.5f, 2, "first", false}, {1, 3, "overlapping", true}, {3.5f, 5, "later", true}};
  int done = 0;
  player.Play([&] { ++done; });
  EXPECT_TRUE(GameVideoPlayer::Playing());
  Wait(1.5);
  EXPECT_TRUE(ShownAt(&player, "subtitle"));
  EXPECT_FALSE(ShownAt(&player, "subtitlecenter"));
  EXPECT_EQ(player.subtitle->text, "first");
  EXPECT_FALSE(ShownAt(&player, "skip"));
  Wait(2.5);
  EXPECT_TRUE(ShownAt(&player, "skip"));
  EXPECT_TRUE(ShownAt(&player, "subtitlecenter"));
  EXPECT_EQ(player.subtitlecenter->text, "later");
  // The clip's pictures show untinted in the texture.
  auto* texture = player.texture->GetComponent<Image>();
  // Kept to compare with later: playing a clip that has pictures overwrites both the sprite and
  // the colour.
  const std::string rest = texture->sprite;
  const Color restColour = texture->color;
  video.frame = "Video/story/031";
  Step();
  EXPECT_EQ(texture->sprite, "Video/story/031");
  EXPECT_EQ(texture->color, Color::White());
  // The player notices the end of the clip when it next updates, so the callback is checked after
  // a frame.
  video.playing = false;  // the clip ends
  Step();
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(GameVideoPlayer::Playing());
  // A clip without pictures shows the texture's own, not the last frame.
  video.frame.clear();
  player.Play([&] { ++done; });
  EXPECT_EQ(texture->sprite, rest);
  EXPECT_EQ(texture->color, restColour);
  // The skip button is hidden early in the clip and was seen only at the later check above, so the
  // test waits before clicking it.
  Wait(3.1);
  player.skip->Click();
  Step();
  EXPECT_EQ(done, 2);
}

}  // namespace
}  // namespace mc::testing
