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

  // The local calendar time of the system clock.
  static DateTime SystemNow();
  // Whether OpenURL would hand this address to the desktop.
  static bool IsOpenableURL(const std::string& url);

 private:
  std::string LoadOrCreateId();

  std::string folder_, id_, name_, model_, version_;
  std::optional<DateTime> clockStart_;
  Settings settings_;
  bool quit_ = false;
};

}  // namespace mc
