// Vibration, video and notifications as log lines.
#include "engine/desktop/logged_services.h"

#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace mc {

void LogVibration::Init() { Log::Info("vibration ready"); }
void LogVibration::Peek() {
  ++count;
  Log::Info("vibrate peek");
}
void LogVibration::Pop() {
  ++count;
  Log::Info("vibrate pop");
}

void LogVideo::Play(const std::string& clip) {
  Log::Info("video " + clip);
  playing_ = true;
  endsAt_ = Time::unscaledTime() + duration_;
}

void LogVideo::Stop() { playing_ = false; }

bool LogVideo::isPlaying() const {
  return playing_ && Time::unscaledTime() < endsAt_;
}

void LogNotifications::Schedule(const ScheduledNotification& n) {
  char delay[32];
  std::snprintf(delay, sizeof delay, "%.0f", n.delaySeconds);
  Log::Info(std::string("notification in ") + delay + " s: " + n.title + " / " + n.text);
  scheduled.push_back(n);
}

void LogNotifications::CancelAll() {
  if (!scheduled.empty()) Log::Info("notifications cancelled: " + std::to_string(scheduled.size()));
  scheduled.clear();
}

}  // namespace mc
