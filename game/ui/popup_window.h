// A plain pop-up window: opens and closes with the window animation at a
// third of the usual size; the back key leaves it alone.
#pragma once
#include "engine/core/game_object.h"
#include "engine/ui/ui.h"
#include "game/common/window_animation.h"
#include "game/common/windows.h"

namespace mc {

class PopupWindow : public ComponentOf<PopupWindow> {
 public:
  void Awake() override { Windows::Register(gameObject(), WindowRole::kOverlay); }
  static constexpr float kScale = 0.3f;
  Ref<GameObject> frame;
  Ref<CanvasGroup> cg;
  Ref<WindowAnimation> anim;

  void Start() override { Configure(); }
  void Show();
  void Close();
  bool visible() const { return gameObject()->activeInHierarchy(); }
  // Hands the frame and group to the window animation (created when missing).
  void Configure();
  void RemapRefs(const RefRemapper& r) override { r(frame); r(cg); r(anim); }
};

}  // namespace mc
