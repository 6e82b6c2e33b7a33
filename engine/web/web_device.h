// Device facts and actions of a browser.
//
// The unique id is 128 random bits (the browser's crypto source, through
// /dev/urandom of the page's file system) as 32 lower-case hex digits, made
// once and kept in "device_id" in the data folder, which lives in the
// browser's persistent storage: its own file, so wiping the preference store
// never changes who the player is. Opening an address opens http(s) and mail
// addresses in a new tab; a page cannot quit, so Quit only stops the game's
// frames.
#pragma once
#include <string>

#include "engine/device/platform.h"

namespace mc {

class WebDevice : public DeviceInfo {
 public:
  static constexpr const char* kIdFileName = "device_id";

  WebDevice(std::string dataFolder, std::string appVersion);

  std::string UniqueId() const override { return id_; }
  std::string Name() const override { return name_; }
  std::string Model() const override { return model_; }
  std::string AppVersion() const override { return version_; }
  void OpenURL(const std::string& url) override;
  void Quit() override { quit_ = true; }
  bool quitRequested() const override { return quit_; }
  // The local calendar time of the browser's clock.
  DateTime Now() const override;
  // The browser's clock as Unix seconds.
  static double UnixNow();
  // Whether OpenURL opens this address: http, https and mailto only.
  static bool IsOpenableURL(const std::string& url);

 private:
  std::string LoadOrCreateId();

  std::string folder_, id_, name_, model_, version_;
  bool quit_ = false;
};

}  // namespace mc
