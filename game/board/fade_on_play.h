// A fading group that shows in board mode and fades away in location mode,
// one opacity unit per second.
#pragma once
#include "engine/core/game_object.h"
#include "engine/ui/ui.h"

namespace mc {

class FadeOnPlay : public ComponentOf<FadeOnPlay> {
 public:
  Ref<CanvasGroup> group;  // the object's own group when none
  void Update() override;
  void RemapRefs(const RefRemapper& r) override { r(group); }
};

}  // namespace mc
