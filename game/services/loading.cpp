// The loading overlay: singleton, food picture and spinner.
#include "game/services/loading.h"
#include "game/common/singleton.h"

#include "engine/core/engine.h"
#include "engine/device/platform.h"

namespace mc {

// Answers whether the overlay covers the screen, picks its picture and turns its spinner. Awake
// claims the single instance, and a duplicate skips the picture choice in Start. Without a canvas
// the opacity reads as 0, hence not visible.
bool Loading::Visible() {
  Loading* l = instance.get();
  return l && l->gameObject()->activeInHierarchy() && l->alpha() > 0;
}

float Loading::alpha() const { return canvas ? canvas->alpha : 0.0f; }

void Loading::SetAlpha(float a) {
  if (canvas) canvas->alpha = a;
}

void Loading::ShowFood() {
  if (food.empty()) return;
  const int minute = Platform::Get().device->Now().Minute();
  // Minute 37 with 5 pictures gives index 2; the return above keeps the divisor from being 0.
  const std::size_t shown = static_cast<std::size_t>(minute) % food.size();
  for (std::size_t i = 0; i < food.size(); ++i)
    if (food[i]) food[i]->SetActive(i == shown);
}

void Loading::Awake() { duplicate_ = !ClaimInstance(instance, this); }

void Loading::Start() {
  if (duplicate_) return;
  ShowFood();
}

void Loading::Update() {
  if (icon && icon->activeSelf()) icon->localRotation = static_cast<float>(-180.0 * Time::time());
}

}  // namespace mc
