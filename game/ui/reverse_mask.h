// Marks a picture to be drawn only outside the mask it sits in (stencil
// comparison "not equal"). A renderer without masks draws it plainly.
#pragma once
#include "engine/core/game_object.h"
#include "engine/ui/ui.h"

namespace mc {

class ReverseMask : public ComponentOf<ReverseMask> {
 public:
  static constexpr int kStencilNotEqual = 6;
  Ref<Image> image;  // the object's own picture when none
  int stencilComp = kStencilNotEqual;

  void Awake() override {
    if (!image) image = GetComponent<Image>();
  }
  void RemapRefs(const RefRemapper& r) override { r(image); }
};

}  // namespace mc
