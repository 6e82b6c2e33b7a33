// Screenshot on F5.
#include "game/ui/take_screenshot.h"

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/device/platform.h"

namespace mc {
namespace {
// Holds the one capture function of the whole program: SetCapture replaces it, and Save calls it
// for F5 and for direct callers alike.
TakeScreenshot::Capture& CaptureFn() {
  static TakeScreenshot::Capture c;
  return c;
}
}  // namespace

void TakeScreenshot::SetCapture(Capture c) { CaptureFn() = std::move(c); }

void TakeScreenshot::Save(const std::string& fileName) {
  // Calling an empty std::function throws, so the request ends here when none is installed.
  if (!CaptureFn()) {
    Log::Info("Screenshot " + fileName + " not taken: no renderer");
    return;
  }
  CaptureFn()(fileName);
}

void TakeScreenshot::Update() {
  if (!Input::GetKeyDown(Key::F5)) return;
  Save("screenshot" + Platform::Get().device->Now().ToStamp() + ".png");
}

}  // namespace mc
