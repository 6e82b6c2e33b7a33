// The board tutorial's overlay and the looping hand.
//
// Tutorial: a dimming overlay with a highlighted cut-out, a text in a frame
// and a hand that slides from one point to another, again and again. One
// overlay serves every step of the tutorial and the one-time helps; a step
// calls Show every frame (the cut-out follows what it highlights), and only
// the first call after a Close sets the step up. With an action the overlay
// takes every press (a press runs the action once); without one, presses go
// through to the board beneath.
//
// HandAnimation: a hand placed on an object that taps towards it from the
// lower right, fading in and out, for as long as it is shown.
#pragma once
#include <array>
#include <functional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"

namespace mc {

class Tutorial : public ComponentOf<Tutorial> {
 public:
  static inline Ref<Tutorial> instance;
  static constexpr float kFade = 3;  // opacity per second

  Ref<Text> text;
  Ref<GameObject> frame;        // the text's frame
  Ref<GameObject> hand;
  Ref<RectTransform> visibleArea;             // the cut-out
  std::array<Ref<RectTransform>, 4> shades;   // the dim parts around it: top, bottom, left, right
  Ref<Button> btn;              // the overlay itself
  Ref<CanvasGroup> cg, handcg;
  std::function<void()> closeEvent;
  bool showing = false;
  Vec3 ha, hb;
  float t = 0;

  // Shows the overlay around `bounds` (a world box), its size scaled by
  // sx, sy and 1.1; the text of `key`; the hand from `ha` to `hb` when `hand`.
  static void Show(const std::string& key, std::function<void()> action, RectTransform::Box bounds,
                   float sx, float sy, bool hand, Vec3 ha, Vec3 hb);
  // With `reset` only marks the step as not set up (the overlay stays until
  // the next Show replaces it); otherwise also hides the overlay and the hand.
  static void Close(bool reset);
  static RectTransform::Box GetRectTransformBounds(const RectTransform& rect);
  static bool Shown();

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void RemapRefs(const RefRemapper& r) override;

 private:
  void Pressed();
  void LayOut();
  bool duplicate_ = false;
};

// The hand's gesture shared by the overlay and HandAnimation: fades in while
// at its start, slides while opaque, fades out at its end and starts again.
// Returns the new progress; `alpha` is the hand's opacity.
float HandGesture(float t, float& alpha, float dt);

class HandAnimation : public ComponentOf<HandAnimation> {
 public:
  float distance = 30;
  Vec3 ha, hb;  // in the parent's coordinates
  float t = 0;
  Ref<CanvasGroup> handcg;

  void Awake() override;
  void Start() override;
  void Update() override;
  void RemapRefs(const RefRemapper& r) override { r(handcg); }
};

}  // namespace mc
