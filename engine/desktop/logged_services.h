// Device services a desktop does not have, kept as log lines: vibration
// and local notifications.
#pragma once
#include <string>
#include <vector>

#include "engine/device/platform.h"

namespace mc {

class LogVibration : public Vibration {
 public:
  void Init() override;
  void Peek() override;
  void Pop() override;
  int count = 0;  // vibrations asked for
};

class LogNotifications : public Notifications {
 public:
  void Schedule(const ScheduledNotification& n) override;
  void CancelAll() override;
  // What is scheduled, in order; cleared by CancelAll.
  std::vector<ScheduledNotification> scheduled;
};

}  // namespace mc
