// Shows one of two objects by a configuration flag: `a` while the flag named
// `variable` is false (or missing), `b` while it is true.
#pragma once
#include <string>

#include "engine/core/game_object.h"

namespace mc {

class SplitChoose : public ComponentOf<SplitChoose> {
 public:
  Ref<GameObject> a, b;
  std::string variable;
  void Start() override;
  void RemapRefs(const RefRemapper& r) override { r(a); r(b); }
};

}  // namespace mc
