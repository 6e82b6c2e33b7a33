// Vibration through the browser's navigator.vibrate (phones that have it;
// elsewhere nothing happens): a short pulse and a longer one.
#pragma once
#include "engine/device/platform.h"

namespace mc {

class WebVibration : public Vibration {
 public:
  void Init() override {}
  void Peek() override;  // 20 ms
  void Pop() override;   // 60 ms
  int count = 0;         // vibrations asked for
};

}  // namespace mc
