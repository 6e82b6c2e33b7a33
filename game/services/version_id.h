// VersionID: the label that shows the application version and build number.
#pragma once
#include <string>

#include "engine/core/game_object.h"

namespace mc {

class VersionID : public ComponentOf<VersionID> {
 public:
  // "1.4.12": the application version followed by the build number.
  static std::string VersionText();
  void Update() override;
};

}  // namespace mc
