// Chapter presentations.
#include "game/story/presentation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/device/platform.h"
#include "game/common/windows.h"
#include "game/ui/screen_util.h"
#include "game/common/window_animation.h"
#include "game/localisation/localization_loader.h"
#include "game/services/backend.h"
#include "game/story/script_parser.h"

namespace mc {
namespace {

// Drives the full-screen presentations on one pattern: Show or Play stores the callback as a
// OnceAction, resets the state and activates the object, and the update then watches for the end
// and fires the callback. The three windows open and close through PresentationClock, whose t
// feeds SetAlpha, while the video player follows the platform's clip. For the windows the callback
// fires while they are still on screen or fading, so the story goes on before they have gone.
int ChapterNum() {
  ScriptParser* p = ScriptParser::instance.get();
  return p && p->chapterData ? p->chapterData->num : 0;
}

// Doubling t makes the window opaque at t = 0.5, so it fades in within 0.25 s although t climbs on
// to 0.9.
void SetAlpha(const Ref<CanvasGroup>& g, float t) {
  if (g) g->alpha = std::clamp(2 * t, 0.0f, 1.0f);
}

}  // namespace

// Closing from the full 0.9 takes about 0.45 s: the first 0.2 s stay opaque because alpha is
// clamped until t drops below 0.5, and only then does the fade show.
bool PresentationClock::Step(GameObject* window, bool closing, float dt) {
  if (closing) {
    t -= 2 * dt;
    if (t < 0) {
      window->SetActive(false);
      t = 0;
      return false;
    }
  } else {
    t = std::min(t + 2 * dt, 0.9f);
  }
  return true;
}

// ------------------------------------------------------------------ ChapterBegin

void ChapterBegin::Awake() {
  Windows::Register(gameObject(), WindowRole::kOverlay);
  // A second copy leaves the first in place, and OnDestroy clears the reference only for the
  // object that holds it.
  if (!instance) instance = this;
  if (!group && back) group = back->GetComponent<CanvasGroup>();
}
void ChapterBegin::OnDestroy() {
  if (instance == this) instance.reset();
}
bool ChapterBegin::IsVisible() { return instance && instance->gameObject()->activeInHierarchy(); }

void ChapterBegin::Show(const std::string& textKey, std::function<void()> ev) {
  time = 0;
  SetText(chapterTitle, LocalizationLoader::Localize(textKey, false));
  Wire(back, [this] { Close(); });
  ev_ = OnceAction(std::move(ev));
  clock.t = 0;
  clock.closeWindow = false;
  gameObject()->SetActive(true);
  if (group) group->alpha = 0;
}

void ChapterBegin::Close() {
  clock.closeWindow = true;
  ScreenSfx("btn");
  ScreenSfx("window");
}

void ChapterBegin::Update() {
  const float dt = Time::deltaTime();
  if (Input::GetKeyDown(kBackKey)) {
    clock.closeWindow = true;
    ScreenSfx("window");
  }
  SetAlpha(group, clock.t);
  time += dt;
  const bool closing = clock.closeWindow || time > maxTime;
  // The task goes on as the text starts to fade, after maxTime or the first tap.
  if (closing) ev_();
  clock.Step(gameObject(), closing, dt);
}

// ------------------------------------------------------------------ ChapterTitle

void ChapterTitle::Awake() {
  Windows::Register(gameObject(), WindowRole::kPauses);
  if (!instance) instance = this;
  if (!group && back) group = back->GetComponent<CanvasGroup>();
}
void ChapterTitle::OnDestroy() {
  if (instance == this) instance.reset();
}
bool ChapterTitle::IsVisible() { return instance && instance->gameObject()->activeInHierarchy(); }

void ChapterTitle::Show(std::function<void()> ev) {
  ScreenSfx("chaptertitle");
  time = 0;
  if (tapToContinue) SetShown(tapToContinue->gameObject(), false);
  const std::string id = ScriptParser::CurrentResourceId();
  // Each text tries its keys in turn until one gives a non-empty result. The number ends at the
  // generic label plus the zero-based chapter number raised by one, so num 0 reads 1.
  std::string title = LocalizationLoader::Localize(id + "_chapter_title", true);
  if (title.empty()) title = LocalizationLoader::Localize(id + "_new_chapter_title", false);
  SetText(chapterTitle, title);
  std::string number = LocalizationLoader::Localize(id + "_chapter_header", true);
  if (number.empty()) number = LocalizationLoader::Localize(id + "_new_chapter_header", true);
  if (number.empty())
    number = LocalizationLoader::Localize("chapternumber", false) + std::to_string(ChapterNum() + 1);
  SetText(chapterNumber, number);
  ev_ = OnceAction(std::move(ev));
  Wire(back, [this] { Finish(); });
  clock.t = 0;
  clock.closeWindow = false;
  gameObject()->SetActive(true);
  if (group) group->alpha = 0;
}

// This card has no time limit, so it waits for the back button or the back key. The callback runs
// here at once, and Update is left to fade the card.
void ChapterTitle::Finish() {
  clock.closeWindow = true;
  ev_();
}

void ChapterTitle::Update() {
  const float dt = Time::deltaTime();
  if (Input::GetKeyDown(kBackKey)) {
    ScreenSfx("window");
    Finish();
  }
  time += dt;
  if (time > 3 && tapToContinue) {
    SetShown(tapToContinue->gameObject(), true);
    // The sine starts from 0 at three seconds, so the hint fades in from invisible, peaks about
    // 1.57 s later and repeats every 3.14 s.
    tapToContinue->color = Color(1, 1, 1, std::fabs(std::sin(time - 3)));
  }
  SetAlpha(group, clock.t);
  clock.Step(gameObject(), clock.closeWindow, dt);
}

// ------------------------------------------------------------------ InvestigationComplete

void InvestigationComplete::Awake() {
  Windows::Register(gameObject(), WindowRole::kOverlay);
  if (!instance) instance = this;
  if (!group && frame) group = frame->GetComponent<CanvasGroup>();
}
void InvestigationComplete::OnDestroy() {
  if (instance == this) instance.reset();
}
bool InvestigationComplete::IsVisible() { return instance && instance->gameObject()->activeInHierarchy(); }

void InvestigationComplete::Show(int rewardGems, std::function<void()> ev) {
  ScreenSfx("window");
  SetText(reward, "+" + std::to_string(rewardGems));
  time = 0;
  if (skeletonAnimation) {
    skeletonAnimation->SetActive(false);
    if (appear) appear(skeletonAnimation.get());
  }
  clock.closeWindow = false;
  clock.t = 0;
  gameObject()->SetActive(true);
  if (group) group->alpha = 0;
  // The reward is paid when the window opens, not when play is pressed, so each call of Show pays
  // again. The sum is made in 64 bits and clamped: 2147483600 stored plus 100 gives 2147483647
  // instead of overflowing.
  const long long gems = static_cast<long long>(Backend::GetInt("Gems", 0)) + rewardGems;
  Backend::SetInt("Gems", static_cast<int>(std::clamp<long long>(gems, 0, INT32_MAX)));
  ev_ = OnceAction(std::move(ev));
  Wire(play, [this] {
    ev_();
    clock.closeWindow = true;
  });
}

void InvestigationComplete::Update() {
  const float dt = Time::deltaTime();
  if (frame) {
    const float s = 0.6f * (1.1f + 1.5f * EaseInOutBack(clock.t));
    frame->localScale = {s, s, 1};
  }
  SetAlpha(group, clock.t);
  const float before = time;
  time += dt;
  // Comparing the time before and after the step makes this fire only in the frame that crosses
  // 1.5 s, however long that frame is.
  if (before < 1.5f && time >= 1.5f && skeletonAnimation) {
    skeletonAnimation->SetActive(true);
    if (appear) appear(skeletonAnimation.get());
  }
  clock.Step(gameObject(), clock.closeWindow, dt);
}

// ------------------------------------------------------------------ GameVideoPlayer

void GameVideoPlayer::Awake() {
  Windows::Register(gameObject(), WindowRole::kPauses);
  if (!instance) instance = this;
}
void GameVideoPlayer::OnDestroy() {
  if (instance == this) instance.reset();
}
bool GameVideoPlayer::Playing() { return instance && instance->playing; }

void GameVideoPlayer::Play(std::function<void()> ev) {
  gameObject()->SetActive(true);
  ev_ = OnceAction(std::move(ev));
  playing = true;
  skipped_ = false;
  videoTime = 0;
  SetShown(skip ? skip->gameObject() : nullptr, false);
  Platform& p = Platform::Get();
  if (p.video) p.video->Play(clip);
  if (!Backend::HasKey("NoMusic") && p.audio) sound_ = p.audio->Play(soundtrack, 1, 1);
  SetShown(texture, true);
  // Each clip starts on the texture's own picture: a clip without pictures
  // shows that, not the last frame of the one before.
  if (Image* picture = texture ? texture->GetComponent<Image>() : nullptr) {
    // The resting picture is captured only on the first Play, because ShowFrame later overwrites
    // the same sprite and colour.
    if (!restKnown_) {
      restSprite_ = picture->sprite;
      restColor_ = picture->color;
      restKnown_ = true;
    }
    picture->sprite = restSprite_;
    picture->color = restColor_;
  }
  ShowFrame();
  Wire(skip, [this] { skipped_ = true; });
}

void GameVideoPlayer::ShowFrame() {
  Platform& p = Platform::Get();
  const std::string frame = p.video ? p.video->picture() : std::string();
  Image* picture = texture ? texture->GetComponent<Image>() : nullptr;
  if (frame.empty() || !picture) return;
  // The clip's own picture, untinted (without one the texture stays dark).
  picture->sprite = frame;
  picture->color = Color::White();
}

void GameVideoPlayer::FixedUpdate() {
  if (!playing) return;
  Platform& p = Platform::Get();
  const bool running = p.video && p.video->isPlaying();
  // Skipping only sets a flag that is read here. Without a platform video player, running is false
  // and the presentation ends on its first fixed step.
  if (!running || skipped_) {
    if (p.video && running) p.video->Stop();
    if (p.audio && sound_) p.audio->Stop(sound_);
    sound_ = 0;
    SetShown(skip ? skip->gameObject() : nullptr, false);
    SetShown(texture, false);
    playing = false;
    gameObject()->SetActive(false);
    // Comes last, after playing is cleared and the object hidden: the callback may start another
    // video, and this cleanup must not undo the state Play has just set.
    ev_();
    return;
  }
  ShowFrame();
  videoTime += Time::deltaTime();
  if (videoTime >= 3) SetShown(skip ? skip->gameObject() : nullptr, true);
  SetShown(subtitle ? subtitle->gameObject() : nullptr, false);
  SetShown(subtitlecenter ? subtitlecenter->gameObject() : nullptr, false);
  for (const auto& s : subtitles) {
    // Both bounds are exclusive and the first match wins: a subtitle from 1 to 2.5 does not show
    // yet at exactly 1.
    if (s.start < videoTime && videoTime < s.end) {
      const std::string line = LocalizationLoader::Localize(s.subtitle, false);
      SetText(subtitle, line);
      SetText(subtitlecenter, line);
      Ref<Text>& shown = s.center ? subtitlecenter : subtitle;
      SetShown(shown ? shown->gameObject() : nullptr, true);
      break;
    }
  }
}

}  // namespace mc
