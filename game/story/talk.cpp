// Dialogue window.
#include "game/story/talk.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/text_util.h"
#include "game/common/windows.h"
#include "game/ui/screen_util.h"
#include "game/common/window_animation.h"
#include "game/localisation/localization_loader.h"
#include "game/story/chapter_data.h"

namespace mc {

void Talk::Awake() {
  Windows::Register(gameObject(), WindowRole::kOverlay);
  if (!instance) instance = this;
  if (!group && frame) group = frame->GetComponent<CanvasGroup>();
}

void Talk::OnDestroy() {
  if (instance == this) instance.reset();
}

void Talk::RemapRefs(const RefRemapper& r) {
  r(frame); r(group); r(skip); r(next); r(nameLeft); r(nameRight); r(text);
  r(nameLeftObject); r(nameRightObject); r(characters);
}

void Talk::Show() {
  t = 0;
  closeWindow = true;
  gameObject()->SetActive(false);
  if (group) group->alpha = 0;
  skipAll = false;
  // Say leaves portraits that do not match the line untouched, so the previous conversation's cast
  // would stay on screen without this.
  for (auto& portrait : characters) {
    if (!portrait || !portrait->activeSelf()) continue;
    for (auto& child : portrait->children())
      if (child->activeSelf()) child->SetActive(false);
    portrait->SetActive(false);
  }
}

void Talk::Close() {
  closeWindow = true;
  ScreenSfx("btn");
  ScreenSfx("window");
}

void Talk::Say(const CharacterData* character, const std::string& emotionUid, const std::string& textKey,
               const std::string& collocutorUid, const std::string& nameKey,
               const std::string& /*collocutorEmotionUid*/, const std::string& emotionAnimationUid,
               bool /*isPlayAnimation*/, bool /*isShowCloud*/, std::function<void()> action) {
  // A conversation the player skipped stays closed: its remaining lines end
  // at once without the window coming back.
  if (skipAll) {
    if (action) action();
    return;
  }
  closeWindow = false;
  gameObject()->SetActive(true);
  const std::string speaker = character ? text::ToLower(character->uid) : std::string();
  const std::string listener = text::ToLower(collocutorUid);
  const bool left = SpeaksOnLeft(speaker);
  const std::string emotion = text::ToLower(text::ReplaceAll(emotionUid, "spec:", ""));
  const std::string animated = text::ToLower(emotionAnimationUid);

  // One line, one completion: whichever button comes first calls it.
  auto pending = std::make_shared<std::function<void()>>(std::move(action));
  Ref<Talk> self(this);
  auto finish = [self, pending](bool all) {
    if (!self) return;
    if (all) self->skipAll = true;
    if (!*pending) return;
    self->closeWindow = true;
    auto a = std::move(*pending);
    *pending = nullptr;
    a();
  };
  Wire(skip, [finish] { finish(true); });
  Wire(next, [finish] { finish(false); });
  ScreenSfx("window");

  SetText(text, LocalizationLoader::Localize(textKey, false));
  const std::string name = LocalizationLoader::Localize(
      !nameKey.empty() ? nameKey : (character ? character->localizedNameKey : std::string()), false);
  SetText(nameLeft, name);
  SetText(nameRight, name);
  SetShown(nameLeftObject, left);
  SetShown(nameRightObject, !left);

  // The speaker's own face stands with its name. Each side has one place:
  // on the speaker's side no one else stays, and the listener (or else the
  // detective, who is there whenever someone else speaks) takes the other
  // side when that is their own side. A portrait of the other side that no
  // line asks for stays as an earlier line left it.
  auto has = [&](const std::string& uid) {
    return std::any_of(characters.begin(), characters.end(),
                       [&](const Ref<GameObject>& p) { return p && p->name == uid; });
  };
  std::string across;  // who stands on the other side for this line
  if (!listener.empty() && SpeaksOnLeft(listener) != left && has(listener)) {
    across = listener;
  } else if (speaker != "vesperin" && !left && has("vesperin")) {
    across = "vesperin";
  }
  for (auto& portrait : characters) {
    if (!portrait) continue;
    const std::string& pname = portrait->name;
    if (pname == speaker || pname == across) {
      ShowPortrait(*portrait, emotion, animated);
      // Drawn over whatever else stands in its place.
      portrait->SetAsLastSibling();
    } else if (SpeaksOnLeft(pname) == left || !across.empty()) {
      if (portrait->activeSelf()) portrait->SetActive(false);
    }
  }
}

void Talk::ShowPortrait(GameObject& portrait, const std::string& emotion, const std::string& animated) {
  portrait.SetActive(true);
  GameObject* chosen = nullptr;
  for (auto& child : portrait.children()) {
    if (!chosen && (child->name == emotion || (!animated.empty() && child->name == animated))) {
      chosen = child.get();
      child->SetActive(true);
    } else {
      child->SetActive(false);
    }
  }
  if (!chosen)
    for (auto& child : portrait.children())
      if (child->name == "default") {
        child->SetActive(true);
        break;
      }
}

void Talk::Apply() {
  if (frame) {
    const float s = EaseInOutBack(t);
    frame->localScale = {s, s, s};
  }
  // Fully opaque from t = 0.5, a quarter of a second after opening, while the scale goes on
  // changing.
  if (group) group->alpha = std::clamp(2 * t, 0.0f, 1.0f);
}

void Talk::Update() {
  if (Input::GetKey(Key::Space) && next) next->Click();
  const float dt = Time::deltaTime();
  Apply();
  if (closeWindow) {
    t -= 2 * dt;
    if (t < 0) {
      gameObject()->SetActive(false);
      t = 0;
    }
  } else {
    // Opening stops at 0.9 after 0.45 seconds, so the resting size is EaseInOutBack(0.9); changing
    // the cap changes that size.
    t = std::min(t + 2 * dt, 0.9f);
  }
}

}  // namespace mc
