// Fade with the board mode.
#include "game/board/fade_on_play.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "game/board/game_field.h"

namespace mc {

// Steps the opacity by the frame's time and clamps it, so a mode change midway turns back from the
// current value.
void FadeOnPlay::Update() {
  if (!group) group = GetComponent<CanvasGroup>();
  GameField* f = GameField::instance.get();
  if (!group || !f) return;
  const float step = Time::deltaTime();
  group->alpha = std::clamp(group->alpha + (f->IsPlaying() ? step : -step), 0.f, 1.f);
}

}  // namespace mc
