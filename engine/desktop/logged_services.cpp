// Vibration, video and notifications as log lines.
#include "engine/desktop/logged_services.h"

#include <cstdio>

#include "engine/core/log.h"

namespace mc {

// Turns vibration and notification calls into log lines, keeping a count or a list of what was
// asked for.
void LogVibration::Init() { Log::Info("vibration ready"); }
void LogVibration::Peek() {
  ++count;
  Log::Info("vibrate peek");
}
void LogVibration::Pop() {
  ++count;
  Log::Info("vibrate pop");
}

void LogNotifications::Schedule(const ScheduledNotification& n) {
  char delay[32];
  // Whole seconds in the log only: 89.6 prints as 90, while the stored entry keeps its exact
  // delay.
  std::snprintf(delay, sizeof delay, "%.0f", n.delaySeconds);
  Log::Info(std::string("notification in ") + delay + " s: " + n.title + " / " + n.text);
  scheduled.push_back(n);
}

void LogNotifications::CancelAll() {
  // Cancelling an empty list logs nothing.
  if (!scheduled.empty()) Log::Info("notifications cancelled: " + std::to_string(scheduled.size()));
  scheduled.clear();
}

}  // namespace mc
