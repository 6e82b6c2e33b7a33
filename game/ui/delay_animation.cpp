// Delayed start of an animated picture.
#include "game/ui/delay_animation.h"

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

namespace mc {

void DelayAnimation::Start() {
  // Parts added after this component was created are held back as well.
  if (!released_) SwitchTargets(false);
}

void DelayAnimation::Update() {
  if (released_) return;
  clock_ += Time::deltaTime();
  if (clock_ > delay / 1000.0) {
    released_ = true;
    SwitchTargets(true);
  }
}

void DelayAnimation::SwitchTargets(bool on) {
  if (!targets.empty()) {
    for (auto& t : targets)
      if (t) t->enabled = on;
    return;
  }
  if (auto* img = GetComponent<Image>()) img->enabled = on;
  if (auto* txt = GetComponent<Text>()) txt->enabled = on;
}

}  // namespace mc
