// Frame-by-frame capture.
#include "game/ui/screenshot_recorder.h"

#include <cstdio>

#include "engine/core/engine.h"
#include "game/ui/take_screenshot.h"

namespace mc {

// Start sets the time scale of the whole game; each fixed step then saves one numbered picture
// through TakeScreenshot.
void ScreenshotRecorder::Start() { Time::SetTimeScale(timeScale); }

void ScreenshotRecorder::FixedUpdate() {
  char num[16];
  // The number wraps, so 0000 follows 9999 and file names repeat from there.
  std::snprintf(num, sizeof num, "%04d", counter_ % 10000);
  ++counter_;
  TakeScreenshot::Save(prefix + num + ".png");
}

}  // namespace mc
