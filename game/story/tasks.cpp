// Tasks window and new-task banner.
#include "game/story/tasks.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/board/game_field.h"
#include "game/common/windows.h"
#include "game/ui/message_box.h"
#include "game/ui/screen_util.h"
#include "game/board/tile_move.h"
#include "game/customers/coins.h"
#include "game/localisation/localization_loader.h"
#include "game/services/backend.h"
#include "game/story/script_parser.h"

namespace mc {
namespace {

std::string StarsKey() {
  GameField* f = GameField::instance.get();
  return (f ? f->boardPrefix : std::string()) + "Coins";
}

// Shows the picture when the content has it; a missing one leaves the image as it was.
void SetPicture(const Ref<Image>& img, const std::string& sprite) {
  if (img && Sprites::Has(sprite)) img->sprite = sprite;
}

// The first text, or the second key's text (the key itself when missing).
std::string TextOr(const std::string& key, const std::string& fallbackKey) {
  std::string s = LocalizationLoader::Localize(key, true);
  return s.empty() ? LocalizationLoader::Localize(fallbackKey, false) : s;
}

}  // namespace

std::string MissionText(const std::string& id, int m) {
  const std::string n = std::to_string(static_cast<long long>(m) + 1);
  return TextOr(id + "_mission_" + n, id + "_new_mission_" + n);
}

std::string MissionPicture(const std::string& id, int m) {
  return "Chapters/" + id + "/Mission_" + std::to_string(static_cast<long long>(m) + 1);
}

// ------------------------------------------------------------------ Tasks

void Tasks::Awake() {
  Windows::Register(gameObject(), WindowRole::kPauses);
  if (!instance) instance = this;
  if (!anim) anim = GetComponent<WindowAnimation>();
}

void Tasks::OnDestroy() {
  if (instance == this) instance.reset();
}

void Tasks::RemapRefs(const RefRemapper& r) {
  r(frame); r(close); r(back); r(ok); r(missionTask); r(chapterNumber); r(chapterTitle);
  r(chapterProgress); r(coins); r(chapterCover); r(missionCover); r(investigationProgress);
  r(checkboxBg); r(checkbox); r(hand); r(star); r(starTo); r(anim);
}

bool Tasks::IsVisible() { return instance && instance->visible(); }

void Tasks::Show(std::function<void()> ev) {
  ScriptParser* story = ScriptParser::instance.get();
  // Once every chapter is played there is no step left to spend a star on:
  // the last chapter's last step would play again and take the star for
  // nothing (and pay its case reward again). The end of the story instead.
  if (ev && story && story->ChaptersFinished()) {
    MessageBox::OpenChapterComplete();
    return;
  }
  // A star still flying from an earlier opening was never spent: drop it.
  if (flying_) GameObject::Destroy(flying_.get());
  flying_.reset();
  SetText(coins, std::to_string(Backend::GetInt(StarsKey(), 0)));
  const bool tutorialDone = Backend::GetInt("TutorialStars", 0) != 0;
  if (back) back->interactable = tutorialDone;
  if (close) SetShown(close->gameObject(), tutorialDone);
  SetShown(hand, !tutorialDone);
  ScreenSfx("window");

  const std::string id = ScriptParser::CurrentResourceId();
  const int m = story ? story->GetCurrentMission() : 0;
  SetPicture(chapterCover, "Chapters/" + id + "/ChapterCover");
  SetPicture(missionCover, MissionPicture(id, m));
  const int missions = story ? story->GetMaxMissions() : 0;
  // After the last chapter the counter still asks: no missions is no
  // progress; a stored mission past the last reads as the whole way.
  const long long p =
      missions > 0 ? std::clamp<long long>(static_cast<long long>(m) * 100 / missions, 0, 100) : 0;
  if (investigationProgress) investigationProgress->fillAmount = static_cast<float>(p) / 100.0f;
  SetText(chapterProgress, std::to_string(p) + "%");
  const int num = story && story->chapterData ? story->chapterData->num : 0;
  SetText(chapterNumber, LocalizationLoader::Localize("chapternumber", false) + std::to_string(num + 1));
  SetText(chapterTitle, TextOr(id + "_chapter_title", id + "_new_chapter_title"));
  SetText(missionTask, MissionText(id, m));

  for (auto& b : checkboxBg) SetShown(b, false);
  const int steps = story ? story->GetCurrentMissionActionCount() : 0;
  const int status = story ? story->GetCurrentMissionStatus() : 0;
  if (steps > 1) {
    // Boxes beyond those the window has are not drawn.
    const int shown = std::min<int>(steps, static_cast<int>(checkboxBg.size()));
    for (int i = 0; i < shown; ++i) {
      SetShown(checkboxBg[static_cast<std::size_t>(i)], true);
      if (static_cast<std::size_t>(i) < checkbox.size())
        SetShown(checkbox[static_cast<std::size_t>(i)], status >= 100 && i < status - 100);
    }
  }

  if (anim) anim->Show(); else gameObject()->SetActive(true);
  if (ok) {
    ok->interactable = true;
    if (ev) {
      Wire(ok, [this, ev] { Apply(ev); });
    } else {
      Wire(ok, [this] { Close(); });
    }
  }
}

void Tasks::Close() {
  if (anim) anim->Close(); else gameObject()->SetActive(false);
  ScreenSfx("btn");
  ScreenSfx("window");
}

void Tasks::Apply(std::function<void()> ev) {
  GameField* field = GameField::instance.get();
  const int stars = Backend::GetInt(StarsKey(), 0);
  if (stars <= 0) {
    if (anim) anim->Close();
    if (field && field->coinsWindow)
      if (auto* w = field->coinsWindow->GetComponent<Coins>()) w->Show(*field);
    return;
  }
  if (ok) ok->interactable = false;
  GameObject* copy = nullptr;
  if (star) {
    copy = GameObject::Instantiate(*star, gameObject());
    copy->SetPosition(star->position());
    copy->localScale = star->lossyScale();
    copy->SetActive(true);
    if (GameObject* fx = copy->FindChild("fx")) fx->SetActive(true);
  }
  SetText(coins, std::to_string(stars));
  ScreenSfx("missionapply");
  if (field) field->Map();
  // The star is spent when it lands, together with the step it pays for:
  // closing the window or leaving the game mid-flight loses nothing.
  Ref<Tasks> self(this);
  auto land = [self, ev] {
    const int now = Backend::GetInt(StarsKey(), 0);
    if (now <= 0) {
      Log::Warn("Tasks: no star left when the flight landed; nothing applied");
    } else {
      Backend::SetInt(StarsKey(), now - 1);
      if (ev) ev();
    }
    Backend::SetInt("TutorialStars", 1);
    if (!self) return;
    if (self->anim) self->anim->Close(); else self->gameObject()->SetActive(false);
    if (self->flying_) GameObject::Destroy(self->flying_.get());
    self->flying_.reset();
  };
  if (!copy) {
    land();
    return;
  }
  flying_ = copy;
  TileMove* mover = copy->GetComponent<TileMove>();
  if (!mover) mover = copy->AddComponent<TileMove>();
  mover->Move(starTo ? starTo->position() : copy->position(), land, 2, 0.5f);
}

// ------------------------------------------------------------------ NewTask

void NewTask::Awake() {
  Windows::Register(gameObject(), WindowRole::kOverlay);
  if (!instance) instance = this;
}

void NewTask::OnDestroy() {
  if (instance == this) instance.reset();
}

bool NewTask::IsVisible() { return instance && instance->gameObject()->activeInHierarchy(); }

void NewTask::Show(std::function<void()> action) {
  ScreenSfx("window");
  ev = std::move(action);
  ScriptParser* story = ScriptParser::instance.get();
  const std::string id = ScriptParser::CurrentResourceId();
  const int m = story ? story->GetCurrentMission() : 0;
  SetPicture(missionCover, MissionPicture(id, m));
  SetText(missionTask, MissionText(id, m));
  t = 0;
  gameObject()->SetActive(true);
  close = false;
  if (frame) frame->localPosition.x = 200;
}

void NewTask::Update() {
  const float dt = Time::deltaTime();
  if (frame) frame->localPosition.x = std::max(100 - 300 * t, kRestX);
  if (!close) {
    t += 2 * dt;
    if (t >= 4) close = true;
  }
  if (close) {
    t -= 2 * dt;
    if (t < -1) {
      auto done = std::move(ev);
      ev = nullptr;
      gameObject()->SetActive(false);
      if (done) done();
    }
  }
}

}  // namespace mc
