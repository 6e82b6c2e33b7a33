// Tooltip grow-in.
#include "game/ui/scale_tooltip.h"

#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "game/common/window_animation.h"

namespace mc {

void ScaleTooltip::CaptureRest() {
  // A copy of a tooltip keeps the rest scale of its original, which may be
  // in the middle of its own grow-in.
  if (hasRest_) return;
  rest_ = overrideScale > 0 ? Vec3{overrideScale, overrideScale, overrideScale} : gameObject()->localScale;
  hasRest_ = true;
}

void ScaleTooltip::Start() { ResetTooltip(); }

void ScaleTooltip::ResetTooltip() {
  CaptureRest();
  if (animateScale) gameObject()->localScale = {0, 0, 0};
  clock_ = -delay;
  if (animateAlpha) ApplyAlpha();
}

void ScaleTooltip::Update() {
  clock_ += Time::deltaTime() * speed * 4;
  if (clock_ >= 0 && animateScale) gameObject()->localScale = rest_ * EaseInOutBack(clock_);
  if (animateAlpha) ApplyAlpha();
}

void ScaleTooltip::ApplyAlpha() {
  float a = rest_.x != 0 ? gameObject()->localScale.x / rest_.x : 1;
  if (auto* img = GetComponent<Image>()) img->color.a = a;
  if (auto* g = GetComponent<CanvasGroup>()) g->alpha = a;
  if (auto* t = GetComponent<Text>()) t->color.a = a;
}

}  // namespace mc
