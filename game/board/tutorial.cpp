// Tutorial overlay and looping hand.
#include "game/board/tutorial.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "game/common/windows.h"
#include "game/ui/screen_util.h"
#include "game/common/singleton.h"

namespace mc {

// One cycle at kFade 3 takes about 1/3 s to fade in, 1 s to slide and 1/3 s to fade out. The tests
// run in sequence on the updated values: with dt 0.1 and alpha 0.9, the call raises alpha to 1 and
// already moves t to 0.1. A t strictly between 0 and 1 needs alpha at 1, or neither value moves,
// so whoever zeroes alpha must also restart t at 0.
float HandGesture(float t, float& alpha, float dt) {
  if (t == 0) alpha = std::min(1.0f, alpha + Tutorial::kFade * dt);
  if (alpha >= 1 && t < 1) t = std::min(1.0f, t + dt);
  if (t >= 1) {
    alpha = std::max(0.0f, alpha - Tutorial::kFade * dt);
    if (alpha <= 0) t = 0;
  }
  return t;
}

// ----------------------------------------------------------------- overlay

void Tutorial::RemapRefs(const RefRemapper& r) {
  r(text); r(frame); r(hand); r(visibleArea);
  for (auto& s : shades) r(s);
  r(btn); r(cg); r(handcg);
}

void Tutorial::Awake() {
  // A second overlay leaves the first in charge and keeps its own button unwired.
  Windows::Register(gameObject(), WindowRole::kOverlay);
  // Not the singleton's scene rule: the overlay belongs to its board screen.
  if (instance && instance.get() != this) {
    duplicate_ = true;
    return;
  }
  instance = this;
  if (btn) Wire(btn, [this] { Pressed(); });
}

void Tutorial::OnDestroy() {
  if (!duplicate_ && instance.get() == this) instance.reset();
}

RectTransform::Box Tutorial::GetRectTransformBounds(const RectTransform& rect) { return rect.WorldBox(); }

bool Tutorial::Shown() {
  Tutorial* t = instance.get();
  return t && t->gameObject()->activeInHierarchy();
}

// Safe to repeat each frame: the cut-out moves on every call, while text, action and hand points
// are taken only when `showing` is false. The overlay's own opacity is not reset here, so a step
// following Close(true) appears without a new fade.
void Tutorial::Show(const std::string& key, std::function<void()> action, RectTransform::Box bounds,
                    float sx, float sy, bool withHand, Vec3 from, Vec3 to) {
  Tutorial* tut = instance.get();
  if (!tut) {
    Log::Info("Tutorial: no overlay on this screen for \"" + key + "\"");
    return;
  }
  if (RectTransform* area = tut->visibleArea.get()) {
    const Vec3 c = bounds.center();
    // A box 100 wide with sx 1.5 gives a cut-out 165 wide.
    area->size = {bounds.width() * sx * 1.1f, bounds.height() * sy * 1.1f, 0};
    area->gameObject()->SetPosition(c);
  }
  if (tut->showing) return;
  tut->showing = true;
  tut->closeEvent = std::move(action);
  if (tut->cg) tut->cg->blocksRaycasts = static_cast<bool>(tut->closeEvent);
  if (tut->btn) tut->btn->interactable = true;
  tut->ha = from;
  tut->hb = to;
  // Together with the zero hand opacity below, this restarts the gesture from its fade-in.
  tut->t = 0;
  tut->gameObject()->SetActive(true);
  if (GameObject* h = tut->hand.get()) {
    h->SetActive(withHand);
    h->SetPosition(from);
  }
  if (tut->handcg) tut->handcg->alpha = 0;
  SetText(tut->text, Localized(key));
  tut->LayOut();
}

// After a reset the old action stays stored until the next Show replaces it.
void Tutorial::Close(bool reset) {
  Tutorial* tut = instance.get();
  if (!tut) return;
  tut->showing = false;
  if (reset) return;
  tut->closeEvent = nullptr;
  if (tut->cg) tut->cg->alpha = 0;
  if (tut->handcg) tut->handcg->alpha = 0;
  SetShown(tut->hand, false);
  tut->gameObject()->SetActive(false);
}

void Tutorial::Pressed() {
  if (!closeEvent) return;
  if (btn) btn->interactable = false;
  // Runs a copy, because the action may call Close(false), which empties closeEvent while it is
  // still executing. The button is disabled first, and the next set-up enables it again.
  auto ev = closeEvent;
  ev();
}

void Tutorial::LayOut() {
  RectTransform* area = visibleArea.get();
  if (!area) return;
  const RectTransform::Box hole = area->WorldBox();
  const float w = Screen::width, h = Screen::height;
  const Vec3 origin = gameObject()->position();
  // Four shades around the cut-out, clipped to the screen.
  const float left = std::clamp(hole.left, 0.0f, w), right = std::clamp(hole.right, 0.0f, w);
  const float bottom = std::clamp(hole.bottom, 0.0f, h), top = std::clamp(hole.top, 0.0f, h);
  struct Part { float l, b, r, t; };
  // On a 1000 by 2000 screen with a cut-out from (400, 900) to (600, 1100), the top part starts at
  // y 1100, the bottom one ends at 900, and the side parts span only 900 to 1100, so no two
  // overlap.
  const Part parts[4] = {{0, top, w, h}, {0, 0, w, bottom}, {0, bottom, left, top}, {right, bottom, w, top}};
  for (int i = 0; i < 4; ++i) {
    RectTransform* s = shades[i].get();
    if (!s) continue;
    const Part& p = parts[i];
    s->size = {std::max(0.0f, p.r - p.l), std::max(0.0f, p.t - p.b), 0};
    s->gameObject()->SetPosition({(p.l + p.r) / 2, (p.b + p.t) / 2, origin.z});
  }
  // The text keeps clear of the cut-out: just above a button at the bottom,
  // below anything high on the screen, and else above it, no lower than the
  // board's top rows, so that it never covers the cells next to the cut-out.
  if (GameObject* fr = frame.get()) {
    auto* rt = fr->GetComponent<RectTransform>();
    const float fh = rt ? rt->size.y : 200;
    // Leaves 40 between the cut-out and the frame's nearer edge; half the height is added because
    // y is the frame's centre.
    const float above = hole.top + 40 + fh / 2;
    float y;
    if (hole.center().y < h * 0.15f) {
      y = above;
    } else if (hole.center().y > h * 0.7f) {
      y = hole.bottom - 40 - fh / 2;
    } else {
      y = std::max(above, h * 0.72f);
    }
    // Keeps the frame 20 inside the screen, even at the cost of the gap. The clamp needs a frame
    // at most the screen height less 40.
    y = std::clamp(y, fh / 2 + 20, h - fh / 2 - 20);
    fr->SetPosition({w / 2, y, origin.z});
  }
}

// Lays out again each frame because Show may have moved the cut-out.
void Tutorial::Update() {
  const float dt = Time::deltaTime();
  if (cg) cg->alpha = std::min(1.0f, cg->alpha + kFade * dt);
  if (handcg) {
    float a = handcg->alpha;
    t = HandGesture(t, a, dt);
    handcg->alpha = a;
  }
  if (GameObject* h = hand.get()) h->SetPosition(ha + (hb - ha) * std::min(t, 1.0f));
  LayOut();
}

// -------------------------------------------------------------- loop hand

void HandAnimation::Awake() {
  if (!handcg) handcg = GetComponent<CanvasGroup>();
  if (!handcg) handcg = gameObject()->AddComponent<CanvasGroup>();
  handcg->alpha = 0;
  // The hand must not catch presses meant for what it points at.
  handcg->blocksRaycasts = false;
}

void HandAnimation::Start() {
  // Placed (and given its distance) by then.
  hb = gameObject()->localPosition;
  ha = hb + Vec3{distance, -distance, 0};
  t = 0;
}

void HandAnimation::Update() {
  if (!handcg) return;
  float a = handcg->alpha;
  t = HandGesture(t, a, Time::deltaTime());
  handcg->alpha = a;
  // Local coordinates let the hand travel with its parent.
  gameObject()->localPosition = ha + (hb - ha) * std::min(t, 1.0f);
}

}  // namespace mc
