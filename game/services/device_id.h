// DeviceID: the label that shows the start of the device identifier; a tap
// on it writes a support mail (the identifier names the player's cloud copy).
#pragma once

#include "engine/core/game_object.h"

namespace mc {

class DeviceID : public ComponentOf<DeviceID> {
 public:
  static constexpr std::size_t kShownChars = 10;
  void Start() override;
};

}  // namespace mc
