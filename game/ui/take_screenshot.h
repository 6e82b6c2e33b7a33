// Developer capture: F5 saves a screenshot named "screenshot", the current
// date-time stamp and ".png". The front end that can draw installs the
// capture; without one the request is only logged.
#pragma once
#include <functional>
#include <string>

#include "engine/core/game_object.h"

namespace mc {

class TakeScreenshot : public ComponentOf<TakeScreenshot> {
 public:
  using Capture = std::function<void(const std::string& fileName)>;
  // Set by the application (the desktop renderer writes the PNG).
  static void SetCapture(Capture c);
  // Saves one screenshot under `fileName` through the installed capture.
  static void Save(const std::string& fileName);

  void Update() override;
};

}  // namespace mc
