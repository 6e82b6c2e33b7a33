// Loading: the overlay that covers the screen while no server time is in
// force or a scene loads. One instance survives every scene change; the
// service object decides each frame whether it shows or fades (Backend).
#pragma once
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"

namespace mc {

class Loading : public ComponentOf<Loading> {
 public:
  static inline Ref<Loading> instance;

  Ref<CanvasGroup> canvas;            // the overlay's visibility
  Ref<GameObject> icon;               // the spinner
  std::vector<Ref<GameObject>> food;  // pictures, one of which shows

  // The overlay exists and its opacity is above 0.
  static bool Visible();

  float alpha() const;
  void SetAlpha(float a);
  // Shows the picture at the device clock's minute modulo the picture count.
  void ShowFood();

  void Awake() override;
  void Start() override;
  void Update() override;
  void RemapRefs(const RefRemapper& r) override {
    r(canvas);
    r(icon);
    r(food);
  }

 private:
  bool duplicate_ = false;
};

}  // namespace mc
