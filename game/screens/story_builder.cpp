// Builder of the story's runner and windows.
#include "game/screens/story_builder.h"

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "game/board/game_field.h"
#include "game/screens/board_buttons.h"
#include "game/ui/screen_widgets.h"
#include "game/common/singleton.h"
#include "game/customers/level_bar.h"
#include "game/story/presentation.h"
#include "game/story/script_parser.h"
#include "game/story/talk.h"
#include "game/story/tasks.h"

namespace mc {
using namespace widgets;

namespace {

// Sets how many checkboxes the tasks window has for a task's steps. All are built up front and
// hidden, and Tasks gets one entry per box in checkboxBg and checkbox, so an index from 0 to 5 is
// valid in both.
constexpr int kStepBoxes = 6;
const Color kPanel{0.14f, 0.13f, 0.22f, 1};
const Color kInk{0.1f, 0.08f, 0.14f, 1};
const Color kPaper{0.96f, 0.93f, 0.85f, 1};

// A full-screen object centred on the screen (the windows that are not
// scaled by the shared window animation).
GameObject* FullScreen(GameObject* parent, const std::string& name) {
  // The children of such a window are placed by their offset from the middle of the screen: {} is
  // the centre, and a picture of the full screen size at {} covers it all.
  GameObject* o = Rect(parent, name, {}, {Screen::width, Screen::height, 0});
  o->SetPosition({Screen::width / 2.0f, Screen::height / 2.0f, 0});
  return o;
}

// Builds the tasks window from one shared frame and hands its parts to the Tasks component.
// Positions and sizes are written in pixels and go through w.u. Texts start empty or at zero,
// since the chapter and task are not known here.
Tasks* BuildTasks(GameObject* root, GameField& f) {
  Window w = MakeWindow(root, "Tasks", 1, {920, 1380, 0}, kPanel);
  auto* t = w.root->AddComponent<Tasks>();
  t->anim = w.anim;
  t->frame = w.frame;
  GameObject* fr = w.frame;
  t->chapterCover = Picture(fr, "chapterCover", w.u(0, 470), w.u(840, 340), "", Color(0.3f, 0.28f, 0.4f, 1));
  t->chapterNumber = Label(fr, "chapterNumber", w.u(0, 600), w.u(800, 60), "", w.u(36), kGold);
  t->chapterTitle = Label(fr, "chapterTitle", w.u(0, 250), w.u(840, 80), "", w.u(50));
  // The track and its fill have the same size, and the fill is a child at the track's centre, so a
  // full bar covers the track exactly. It starts at 0 to agree with the "0%" label beside it.
  Image* bar = Picture(fr, "progress", w.u(-60, 160), w.u(640, 36), "progress_back", Color(0.08f, 0.08f, 0.12f, 1));
  Image* fill = Picture(bar->gameObject(), "fill", {}, w.u(640, 36), "progress_fill", kGreen);
  fill->fillAmount = 0;
  t->investigationProgress = fill;
  t->chapterProgress = Label(fr, "chapterProgress", w.u(340, 160), w.u(160, 60), "0%", w.u(40));
  t->missionCover = Picture(fr, "missionCover", w.u(-250, -60), w.u(300, 300), "", Color(0.25f, 0.3f, 0.45f, 1));
  t->missionTask = Label(fr, "missionTask", w.u(160, -60), w.u(480, 300), "", w.u(40), Color::White(),
                         TextAlign::Left);
  GameObject* steps = Rect(fr, "steps", w.u(0, -270), w.u(840, 90));
  for (int i = 0; i < kStepBoxes; ++i) {
    // Centres the row on its parent: with six boxes the middle index is 2.5, so box 0 lands at
    // -300 and box 5 at 300. Boxes of 80 at a step of 120 leave gaps of 40.
    const float x = (i - (kStepBoxes - 1) / 2.0f) * 120;
    Image* box = Picture(steps, "box" + std::to_string(i), w.u(x, 0), w.u(80, 80), "checkbox_bg",
                         Color(0.3f, 0.3f, 0.4f, 1));
    Image* tick = Picture(box->gameObject(), "tick", {}, w.u(70, 70), "checkbox_tick", kGreen);
    // Tick and box are switched separately. The tick is a child of its box, so it shows once both
    // are active: an active box with a hidden tick is an open step.
    tick->gameObject()->SetActive(false);
    box->gameObject()->SetActive(false);
    t->checkboxBg.emplace_back(box->gameObject());
    t->checkbox.emplace_back(tick->gameObject());
  }
  Picture(fr, "coinsIcon", w.u(-330, -420), w.u(80, 80), "icon_star", kGold);
  t->coins = Label(fr, "coins", w.u(-230, -420), w.u(120, 80), "0", w.u(48), Color::White(), TextAlign::Left);
  // The button's own caption is left empty because its face is made of separate parts: the word on
  // the left, then the cost and a star picture on the right.
  t->ok = MakeButton(fr, "ok", w.u(120, -540), w.u(440, 140), "button", kGreen, "", w.u(44));
  Label(t->ok->gameObject(), "label", w.u(-60, 0), w.u(260, 120), "Investigate", w.u(44));
  Label(t->ok->gameObject(), "cost", w.u(110, 0), w.u(50, 120), "1", w.u(44));
  Picture(t->ok->gameObject(), "price", w.u(165, 0), w.u(70, 70), "icon_star", Color::White());
  // This second star has the same place and size as the "price" picture and is built after it, so
  // it covers that picture exactly when shown. Its glow is a child with a switch of its own; both
  // start hidden.
  Image* star = Picture(t->ok->gameObject(), "star", w.u(165, 0), w.u(70, 70), "icon_star", Color::White());
  Image* fx = Picture(star->gameObject(), "fx", {}, w.u(120, 120), "star_fx", Color(1, 0.9f, 0.4f, 0.5f));
  fx->gameObject()->SetActive(false);
  star->gameObject()->SetActive(false);
  t->star = star->gameObject();
  // Picks the star's target from what the board has: the addCoins object first, then the object of
  // the coins label. With neither, starTo is null.
  t->starTo = f.addCoins ? f.addCoins : Ref<GameObject>(f.coinsLabel ? f.coinsLabel->gameObject() : nullptr);
  Image* hand = Picture(fr, "hand", w.u(320, -620), w.u(110, 110), "hand", Color(1, 0.9f, 0.8f, 1));
  t->hand = hand->gameObject();
  t->close = MakeButton(fr, "close", w.u(420, 650), w.u(90, 90), "button_round", kRed, "X", w.u(44));
  t->back = w.background;
  UseWindowUnits(w);
  return t;
}

NewTask* BuildNewTask(GameObject* root) {
  // Anchored to the right edge, below the top bar; the frame slides along x.
  GameObject* anchor = Rect(root, "NewTask", {}, {10, 10, 0});
  // The frame is 500 wide and centred 200 to the right of this point, so it reaches from 50 left
  // of the screen's edge to 450 beyond it. Moving the frame along x brings the rest in.
  anchor->SetPosition({static_cast<float>(Screen::width), Screen::height - 330.0f, 0});
  auto* n = anchor->AddComponent<NewTask>();
  Image* frame = Picture(anchor, "frame", {200, 0, 0}, {500, 150, 0}, "banner", kPanel, false);
  n->frame = frame->gameObject();
  n->missionCover = Picture(frame->gameObject(), "missionCover", {-180, 0, 0}, {120, 120, 0}, "",
                            Color(0.25f, 0.3f, 0.45f, 1));
  Label(frame->gameObject(), "header", {60, 40, 0}, {340, 50, 0}, "New task", 34, kGold, TextAlign::Left);
  n->missionTask = Label(frame->gameObject(), "missionTask", {60, -20, 0}, {340, 80, 0}, "", 32, Color::White(),
                         TextAlign::Left);
  // The whole banner is hidden through its anchor, which also carries the NewTask component; the
  // frame inside stays active and appears as soon as the anchor is switched on.
  anchor->SetActive(false);
  return n;
}

// Builds the dialogue window with all portraits of the pack made in advance, so a change of
// speaker or expression is a matter of switching objects on and off. With no portraits in the pack
// the loop adds nothing and the frame still works.
Talk* BuildTalk(GameObject* root, const ChapterPack& pack) {
  GameObject* window = FullScreen(root, "Talk");
  // The conversation holds the screen: a tap anywhere moves it on, and
  // nothing below takes taps meanwhile.
  Picture(window, "blocker", {}, {Screen::width, Screen::height, 0}, "", Color(0, 0, 0, 0), true);
  auto* talk = window->AddComponent<Talk>();
  // Portraits stand above the dialogue frame, the speaker's side by name.
  GameObject* portraits = Rect(window, "portraits", {0, -260, 0}, {Screen::width, 700, 0});
  // Each character gets one parent named by its uid, with a picture per expression below it. Both
  // levels start hidden, so showing a face takes the character's object and one expression. Two
  // expressions active at once would lie on top of each other, as they share one place.
  for (const PortraitSet& set : pack.portraits) {
    const bool left = Talk::SpeaksOnLeft(set.uid);
    GameObject* p = Rect(portraits, set.uid, {left ? -270.0f : 270.0f, 0, 0}, {460, 620, 0});
    for (const std::string& e : set.expressions) {
      // The picture's path follows the pack's names: uid "anna" with expression "smile" loads
      // "Portraits/anna/smile". The object is named by the expression alone.
      Image* img = Picture(p, e, {}, {460, 620, 0}, "Portraits/" + set.uid + "/" + e, Color::White());
      img->gameObject()->SetActive(false);
    }
    p->SetActive(false);
    talk->characters.emplace_back(p);
  }
  // Built after the portraits so that it draws over their feet: they reach down to -570 from the
  // screen's centre, while the frame's top edge is at -510, which hides the lowest 60.
  Image* frame = Picture(window, "frame", {0, -720, 0}, {1000, 420, 0}, "dialogue_frame", kPaper, true);
  talk->frame = frame->gameObject();
  talk->group = frame->gameObject()->AddComponent<CanvasGroup>();
  talk->next = frame->gameObject()->AddComponent<Button>();
  auto* blocker = window->FindChild("blocker");
  // A tap outside the frame is passed to the frame's own button, so both kinds of tap run the same
  // listeners. The Ref is tested first, which makes the tap do nothing if that button is gone. The
  // blocker is found by name, so the name must match the one given above.
  blocker->AddComponent<Button>()->AddListener([next = Ref<Button>(talk->next)] {
    if (next) next->Click();
  });
  talk->text = Label(frame->gameObject(), "text", {0, 40, 0}, {900, 240, 0}, "", 42, kInk, TextAlign::Left);
  // The two name plates straddle the frame's upper edge, at 210 above its centre: they run from
  // 190 to 270. Each sits on the side of its portraits, and plate and label are kept apart so that
  // a whole plate can be hidden with its text.
  GameObject* nl = Picture(frame->gameObject(), "nameLeft", {-300, 230, 0}, {360, 80, 0}, "name_plate", kGold)
                       ->gameObject();
  talk->nameLeft = Label(nl, "label", {}, {340, 70, 0}, "", 40, kInk);
  GameObject* nr = Picture(frame->gameObject(), "nameRight", {300, 230, 0}, {360, 80, 0}, "name_plate", kGold)
                       ->gameObject();
  talk->nameRight = Label(nr, "label", {}, {340, 70, 0}, "", 40, kInk);
  talk->nameLeftObject = nl;
  talk->nameRightObject = nr;
  talk->skip = MakeButton(frame->gameObject(), "skip", {400, -170, 0}, {170, 70, 0}, "button_skip", kBarButton,
                          "Skip", 34);
  window->SetActive(false);
  return talk;
}

// Shows the chapter's opening text on a nearly black full-screen picture that is itself the
// button, so a tap anywhere on it counts. The text goes into chapterTitle, though its object is
// named "text".
ChapterBegin* BuildChapterBegin(GameObject* root) {
  GameObject* window = FullScreen(root, "ChapterBegin");
  auto* w = window->AddComponent<ChapterBegin>();
  Image* back = Picture(window, "back", {}, {Screen::width, Screen::height, 0}, "", Color(0.02f, 0.02f, 0.05f, 1), true);
  w->back = back->gameObject()->AddComponent<Button>();
  w->group = window->AddComponent<CanvasGroup>();
  w->chapterTitle = Label(back->gameObject(), "text", {}, {900, 900, 0}, "", 52, kPaper);
  window->SetActive(false);
  return w;
}

// The chapter's title card, again with the full-screen back as its button. The canvas group sits
// on the window, so it covers the picture and the three labels together.
ChapterTitle* BuildChapterTitle(GameObject* root) {
  GameObject* window = FullScreen(root, "ChapterTitle");
  auto* w = window->AddComponent<ChapterTitle>();
  Image* back = Picture(window, "back", {}, {Screen::width, Screen::height, 0}, "chapter_title_back",
                        Color(0.06f, 0.05f, 0.1f, 1), true);
  w->back = back->gameObject()->AddComponent<Button>();
  w->group = window->AddComponent<CanvasGroup>();
  // Between the two gold rules of the card's picture (at 156 above and 191
  // below the centre), never on them.
  w->chapterNumber = Label(window, "chapterNumber", {0, 95, 0}, {900, 70, 0}, "", 48, kGold);
  // Reaches from 25 above the centre to 125 below it, clear of the lower rule and 35 below the
  // number's box. A taller box or a second line of this size has to keep within that space.
  w->chapterTitle = Label(window, "chapterTitle", {0, -50, 0}, {960, 150, 0}, "", 76, kPaper);
  w->tapToContinue = Label(window, "tapToContinue", {0, -600, 0}, {800, 60, 0}, "Tap to continue", 36);
  window->SetActive(false);
  return w;
}

// Unlike the tasks window, this one does not use MakeWindow, so it brings its own dark background
// and divides its frame's measures by the open scale itself.
InvestigationComplete* BuildInvestigationComplete(GameObject* root) {
  GameObject* window = FullScreen(root, "InvestigationComplete");
  auto* w = window->AddComponent<InvestigationComplete>();
  Picture(window, "background", {}, {Screen::width, Screen::height, 0}, "", Color(0, 0, 0, 0.7f), true);
  // The frame's own scale runs to 0.6 x 2.6 when open: its units are px / 1.56.
  const float k = 1.56f;
  // Dividing by k makes the open size come out in pixels: 820 / 1.56 is about 526 units, and the
  // scale of 1.56 turns that back into 820. If the final scale of the animation changes, k must
  // change with it.
  Image* frame = Picture(window, "frame", {}, {820 / k, 980 / k, 0}, "window_frame", kPanel, true);
  w->frame = frame->gameObject();
  w->group = window->AddComponent<CanvasGroup>();
  Label(frame->gameObject(), "title", {0, 400 / k, 0}, {760 / k, 90 / k, 0}, "Case closed!", 56 / k, kGold);
  Image* pic = Picture(frame->gameObject(), "picture", {0, 100 / k, 0}, {420 / k, 420 / k, 0},
                       "investigation_complete", kGold);
  w->skeletonAnimation = pic->gameObject();
  w->reward = Label(frame->gameObject(), "reward", {0, -200 / k, 0}, {600 / k, 90 / k, 0}, "", 64 / k);
  Picture(frame->gameObject(), "gem", {180 / k, -200 / k, 0}, {80 / k, 80 / k, 0}, "icon_gem", Color::White());
  w->play = MakeButton(frame->gameObject(), "play", {0, -380 / k, 0}, {380 / k, 130 / k, 0}, "button", kGreen,
                       "Continue", 44 / k);
  window->SetActive(false);
  return w;
}

// Builds the video window. The subtitles are laid directly on the window after the picture, so
// they draw above it; one label is low on the screen and the other, larger, is in the middle.
GameVideoPlayer* BuildVideoPlayer(GameObject* root) {
  GameObject* window = FullScreen(root, "VideoPlayer");
  auto* v = window->AddComponent<GameVideoPlayer>();
  Image* tex = Picture(window, "texture", {}, {Screen::width, Screen::height, 0}, "video_frame",
                       Color(0.03f, 0.03f, 0.04f, 1), true);
  v->texture = tex->gameObject();
  v->subtitle = Label(window, "subtitle", {0, -700, 0}, {960, 140, 0}, "", 40, kPaper);
  v->subtitlecenter = Label(window, "subtitlecenter", {}, {960, 300, 0}, "", 52, kPaper);
  v->skip = MakeButton(window, "skip", {400, 860, 0}, {200, 80, 0}, "button_skip", kBarButton, "Skip", 36);
  // The times of the two lines do not overlap: the first pair ends at 2.8 and the second begins at
  // 3.0, which leaves a short pause between them.
  v->subtitles = {{0.2f, 2.8f, "video_line1", true}, {3.0f, 5.6f, "video_line2", false}};
  window->SetActive(false);
  return v;
}

}  // namespace

// Fills the runner before it is attached, so it already has its chapters and seed when it becomes
// part of the object. The pack is only read here.
ScriptParser* BuildStoryRunner(const ChapterPack& pack, std::uint64_t seed) {
  GameObject* o = GameObject::Create("ScriptParser");
  auto r = std::make_unique<ScriptParser>();
  r->commonCode = pack.commonCode;
  // A pack that names no common code leaves the runner's default name in place instead of clearing
  // it.
  if (!pack.commonCodeName.empty()) r->commonCodeName = pack.commonCodeName;
  r->chapters = pack.chapters;
  r->seed = seed;
  // The plain pointer is taken before the move, because r is null afterwards. The object owns the
  // runner; the caller just borrows it and must not delete it.
  ScriptParser* raw = r.get();
  o->AttachComponent(std::move(r));
  return raw;
}

StoryScreen BuildStoryWindows(GameObject* root, GameField& field, const ChapterPack& pack) {
  // In drawing order: a window built later draws above one built earlier.
  StoryScreen s;
  s.talk = BuildTalk(root, pack);
  s.newTask = BuildNewTask(root);
  s.tasks = BuildTasks(root, field);
  s.investigationComplete = BuildInvestigationComplete(root);
  s.chapterTitle = BuildChapterTitle(root);
  s.chapterBegin = BuildChapterBegin(root);
  s.video = BuildVideoPlayer(root);
  // The board gets the objects of these three windows, not their components. The runner in the
  // returned struct is still null at this point.
  field.tasksWindow = s.tasks->gameObject();
  field.chapterTitle = s.chapterTitle->gameObject();
  field.videoPlayer = s.video->gameObject();
  return s;
}

// The windows are built before the pack is checked, so even with a broken pack the board's
// references to them are set. The runner is then null in the result, and callers must test it
// before use.
StoryScreen BuildStory(GameField& field, const std::string& contentDir, std::uint64_t seed) {
  ChapterPack pack = LoadChapterPack(contentDir);
  StoryScreen s = BuildStoryWindows(field.gameObject(), field, pack);
  // The message box stays above the story's windows: a question to the
  // player (a cloud copy, the last chapter) is never hidden by a scene.
  if (field.messageBox) field.messageBox->SetAsLastSibling();
  if (pack.ok()) {
    s.runner = BuildStoryRunner(pack, seed);
  } else {
    // Without a usable index there is no story to run: the board plays on,
    // and the stored place in the story stays as it was for a mended pack.
    Log::Error("Story: " + pack.error + "; the game plays without its story");
  }
  return s;
}

}  // namespace mc
