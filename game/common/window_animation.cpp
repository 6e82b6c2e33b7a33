// Window open/close animation shared by every window.
#include "game/common/window_animation.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "game/common/links.h"

namespace mc {

// The 0.3 head start means that x of 0 gives 0 (the raw value is about -0.08), 0.2 gives 0.5, and
// 0.7 or more gives 1. In between, the curve rises above 1 before it settles.
float EaseInOutBack(float x) {
  float v = std::min(x + 0.3f, 1.0f);
  float u = 2 * v;
  float r;
  if (v < 0.5f) {
    r = u * u * (7.189819f * v - 2.5949094f);
  } else {
    float w = u - 2;
    r = w * w * (3.5949094f * w + 2.5949094f) + 2;
  }
  return std::max(r / 2, 0.0f);
}

void WindowAnimation::Show() {
  t = 0;
  closeWindow = false;
  gameObject()->SetActive(true);
  Apply();
}

void WindowAnimation::ShowOpen() {
  t = 1;
  closeWindow = false;
  gameObject()->SetActive(true);
  Apply();
}

// Only sets the flag; Update then runs the clock down, which takes 0.45 s from a maxT of 0.9.
void WindowAnimation::Close() { closeWindow = true; }

bool WindowAnimation::visible() const { return gameObject()->activeInHierarchy(); }

void WindowAnimation::Apply() {
  GameObject* f = frame ? frame.get() : gameObject();
  float s = scaleFactor * (base + 1.5f * EaseInOutBack(t));
  f->localScale = {s, s, 1};
  CanvasGroup* g = group.get();
  if (!g) g = f->GetComponent<CanvasGroup>();
  if (!g) g = gameObject()->GetComponent<CanvasGroup>();
  if (g) g->alpha = std::clamp(2 * t, 0.0f, 1.0f);
  // A window on its way out lets presses through to what comes up beneath
  // it (the next line of a conversation, the board): nothing of it can be
  // pressed once it closes, and it would otherwise swallow them while it fades.
  if (closeWindow == passThrough_) return;
  CanvasGroup* root = gameObject()->GetComponent<CanvasGroup>();
  if (!root) root = gameObject()->AddComponent<CanvasGroup>();
  root->blocksRaycasts = !closeWindow;
  passThrough_ = closeWindow;
}

void WindowAnimation::Update() {
  float dt = Time::deltaTime();
  if (closeWindow) {
    t -= 2 * dt;
    if (t < 0) {
      t = 0;
      closeWindow = false;
      gameObject()->SetActive(false);
      if (onClosed) onClosed();
      return;
    }
  } else {
    // Rises to maxT; a window opened fully (clock 1) stays there.
    t = std::min(t + 2 * dt, std::max(maxT, t));
    if (backKeyCloses && Input::GetKeyDown(kBackKey)) {
      if (onBackKey) {
        onBackKey();
      } else {
        links::board->Sfx("window", 1);
        Close();
      }
    }
  }
  Apply();
}

}  // namespace mc
