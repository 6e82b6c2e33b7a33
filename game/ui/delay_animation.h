// Keeps an animated picture switched off for a while after it is created,
// so that copies placed together start out of step.
#pragma once
#include <vector>

#include "engine/core/game_object.h"

namespace mc {

class DelayAnimation : public ComponentOf<DelayAnimation> {
 public:
  int delay = 0;                        // milliseconds
  // What is switched off: the animation and the drawn parts. When empty,
  // the picture and the label of this object.
  std::vector<Ref<Component>> targets;

  void Awake() override { SwitchTargets(false); }
  void Start() override;
  void Update() override;
  void RemapRefs(const RefRemapper& r) override { r(targets); }
  bool released() const { return released_; }

 private:
  void SwitchTargets(bool on);
  double clock_ = 0;
  bool released_ = false;
};

}  // namespace mc
