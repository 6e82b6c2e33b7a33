// Device facts and actions of a desktop machine.
//
// The unique id is 128 random bits from /dev/urandom as 32 lower-case hex
// digits, made once and kept in "device_id" in the data folder: its own
// file, so wiping the preference store never changes who the player is.
#pragma once
#include <optional>
#include <string>

#include "engine/device/platform.h"

namespace mc {

class DesktopDevice : public DeviceInfo {
 public:
  static constexpr const char* kIdFileName = "device_id";

  struct Settings {
    // Opening an address runs xdg-open only when allowed; otherwise it is logged.
    bool allowOpenURL = false;
  };

  // `clockStart` fixes the device clock (the app's --clock): Now() is then
  // clockStart plus the engine's unscaled time, so runs repeat exactly.
  DesktopDevice(std::string dataFolder, std::string appVersion,
                std::optional<DateTime> clockStart = std::nullopt);
  DesktopDevice(std::string dataFolder, std::string appVersion,
                std::optional<DateTime> clockStart, Settings settings);

  std::string UniqueId() const override { return id_; }
  std::string Name() const override { return name_; }
  std::string Model() const override { return model_; }
  std::string AppVersion() const override { return version_; }
  // Logs the address and, when allowed, hands http(s) and mailto addresses
  // to xdg-open as one argument (no shell involved).
  void OpenURL(const std::string& url) override;
  void Quit() override { quit_ = true; }
  bool quitRequested() const override { return quit_; }
  DateTime Now() const override;
  // From now on the clock advances with the engine's frames only, from the
  // system's time of this moment: a headless run, whose frames go as fast
  // as commands ask, keeps its clock in step with them. Does nothing when
  // the clock is fixed already.
  void FollowFrames();
  bool followsFrames() const { return clockStart_.has_value(); }
  // A clock that follows the frames but was not fixed by the caller (a
  // window's) is moved to the system's time when it has drifted from it by
  // more than `tolerance` seconds: frames cut short after a stall, a
  // suspended machine, a changed system clock. True when it was moved.
  bool KeepUpWithSystemClock(double tolerance);
  // How far the clock has been moved so far: the local calendar time's and
  // the Unix time's offsets in seconds (a daylight-saving change moves one).
  double localOffset() const { return localOffset_; }
  double unixOffset() const { return unixOffset_; }
  // The clock's start, once it follows the frames.
  const std::optional<DateTime>& clockStart() const { return clockStart_; }
  double unixStart() const { return unixStart_; }
  // The clock as Unix seconds: the system's own when the clock is free,
  // else the fixed start plus the engine's unscaled time.
  double UnixNow() const;

  // The local calendar time of the system clock.
  static DateTime SystemNow();
  // Whether OpenURL would hand this address to the desktop.
  static bool IsOpenableURL(const std::string& url);

 private:
  std::string LoadOrCreateId();

  std::string folder_, id_, name_, model_, version_;
  std::optional<DateTime> clockStart_;
  // Unix seconds of clockStart_ (the system's UTC time, when FollowFrames
  // took it from the local calendar time).
  double unixStart_ = 0;
  double localOffset_ = 0, unixOffset_ = 0;
  bool clockGiven_ = false;  // fixed by the caller: never moved to the system's
  Settings settings_;
  bool quit_ = false;
};

}  // namespace mc
