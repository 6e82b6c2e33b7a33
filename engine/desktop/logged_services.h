// Device services a desktop does not have, kept as log lines: vibration,
// the video player and local notifications.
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

// A desktop has no video decoder: a clip "plays" for `duration` seconds of
// unscaled engine time (0: it ends at once), so whoever waits for its end
// goes on.
class LogVideo : public VideoPlayer {
 public:
  explicit LogVideo(double duration = 0) : duration_(duration) {}
  void Play(const std::string& clip) override;
  void Stop() override;
  bool isPlaying() const override;

 private:
  double duration_;
  double endsAt_ = 0;
  bool playing_ = false;
};

class LogNotifications : public Notifications {
 public:
  void Schedule(const ScheduledNotification& n) override;
  void CancelAll() override;
  // What is scheduled, in order; cleared by CancelAll.
  std::vector<ScheduledNotification> scheduled;
};

}  // namespace mc
