// The floating message: a text that rises by 250 units per second for one
// second, fully opaque for the first half and fading out over the second,
// then removes itself. The board copies its `boardIsFull` template for it.
#pragma once
#include <string>

#include "engine/core/game_object.h"

namespace mc {

class FloatingMessage : public ComponentOf<FloatingMessage> {
 public:
  static constexpr float kDuration = 1;
  static constexpr float kRise = 250;
  std::string key;  // text key shown instead of the template's text; empty keeps it
  float time = 0;

  void Start() override;
  void Update() override;
};

}  // namespace mc
