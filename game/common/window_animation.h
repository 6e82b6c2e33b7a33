// The one way every window of the game opens and closes.
//
// Show() resets the clock t to 0 and the closing flag. Each frame t rises at
// 2 per second up to `maxT` while open and falls at 2 per second while
// closing; below 0 the window hides. The frame is scaled to
// factor × (base + 1.5 × easeInOutBack(t)), base 1.1 unless a window sets
// another, and its fading group's opacity is 2t.
// The back key starts closing (with the "window" sound) unless disabled.
// While it closes the window takes no presses: they reach what lies beneath.
#pragma once
#include <functional>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"

namespace mc {

// v = min(x + 0.3, 1), u = 2v; v < 0.5: r = u²(7.189819 v − 2.5949094);
// else w = u − 2: r = w²(3.5949094 w + 2.5949094) + 2; result max(r/2, 0).
float EaseInOutBack(float x);

class WindowAnimation : public ComponentOf<WindowAnimation> {
 public:
  Ref<GameObject> frame;      // scaled; the window object itself when none
  Ref<CanvasGroup> group;     // faded; found on the frame or the window when none
  float scaleFactor = 1;      // a window's own base scale (0.9, 0.5, 0.3 ...)
  float base = 1.1f;          // the curve's start (a window's Part may name another)
  float maxT = 0.9f;
  bool backKeyCloses = true;
  // Played when closing by the back key or Close(); may be empty.
  std::function<void()> onBackKey;  // replaces the default back-key close when set
  std::function<void()> onClosed;   // after the window hid itself

  float t = 0;
  bool closeWindow = false;

  // The frame's scale once the window is fully open. What a frame holds is
  // laid out in canvas units: screen pixels divided by this.
  static constexpr float OpenScale(float scaleFactor) { return scaleFactor * (1.1f + 1.5f); }

  // Opens (clock 0, opening, shown, transparent).
  void Show();
  // Opens at once fully open (clock 1, opaque), as after a purchase inside it.
  void ShowOpen();
  // Starts closing.
  void Close();
  bool visible() const;
  void Update() override;
  void Apply();
  void RemapRefs(const RefRemapper& r) override { r(frame); r(group); }

 private:
  bool passThrough_ = false;  // closing: the window's own group lets presses through
};

}  // namespace mc
