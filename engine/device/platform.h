// Narrow interfaces of the device services the game stands on, and the
// registry through which game code reaches them. Each has a headless
// implementation here (in memory, recording what was asked) and a real one
// in engine/desktop.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/date_time.h"

namespace mc {

// Persistent per-application keys holding a 32-bit integer or a string.
class DevicePrefs {
 public:
  virtual ~DevicePrefs() = default;
  virtual int GetInt(const std::string& key, int def) const = 0;
  virtual void SetInt(const std::string& key, int value) = 0;
  virtual std::string GetString(const std::string& key, const std::string& def) const = 0;
  // The string stored under `key` where the store keeps it, or none when
  // there is none (or the key holds an integer): long texts such as a saved
  // board are read without a copy. Valid until the store next changes.
  virtual const std::string* FindString(const std::string& key) const {
    // An integer reads the same whatever the default; a string does not.
    if (!HasKey(key) || GetInt(key, 1) == GetInt(key, 2)) return nullptr;
    thread_local std::string copy;
    copy = GetString(key, "");
    return &copy;
  }
  virtual void SetString(const std::string& key, const std::string& value) = 0;
  virtual bool HasKey(const std::string& key) const = 0;
  virtual void DeleteKey(const std::string& key) = 0;
  virtual void DeleteAll() = 0;
  // Every key with its value: for tools (automation `keys`), and for the
  // store's repair, which rebuilds a lost mirror from the device's keys.
  struct Value { bool isInt = false; int i = 0; std::string s; };
  virtual std::vector<std::pair<std::string, Value>> All() const = 0;
  // Persists pending changes now (end of a frame with changes, pause, quit).
  virtual void Flush() {}
  // True when reading the store found it damaged or cut short, so that some
  // entries may be missing (the game then repairs what it can).
  virtual bool LostEntries() const { return false; }
};

// One web request; the service fills it in when the reply arrives.
struct WebRequest {
  std::string url;
  std::string method;  // "GET" or "POST"
  std::vector<std::pair<std::string, std::string>> form;
  bool done = false;
  bool networkError = false;  // no reply at all (no route, timeout, TLS failure)
  int status = 0;             // HTTP status when a reply came
  std::string text;           // reply body
  std::string error;          // what went wrong, for the log
  // A reply that can be used: it came and its status is 2xx.
  bool ok() const { return done && !networkError && status >= 200 && status < 300; }
};

class WebClient {
 public:
  virtual ~WebClient() = default;
  virtual std::shared_ptr<WebRequest> Get(const std::string& url) = 0;
  virtual std::shared_ptr<WebRequest> PostForm(
      const std::string& url, std::vector<std::pair<std::string, std::string>> fields) = 0;
  // Delivers finished replies; called once a frame on the main thread.
  virtual void Pump() = 0;
  // Requests made and not yet answered (tools wait for none to be left).
  virtual std::size_t inFlight() const = 0;
};

class DeviceInfo {
 public:
  virtual ~DeviceInfo() = default;
  virtual std::string UniqueId() const = 0;
  virtual std::string Name() const = 0;
  virtual std::string Model() const = 0;
  virtual std::string AppVersion() const = 0;
  virtual void OpenURL(const std::string& url) = 0;
  virtual void Quit() = 0;
  virtual bool quitRequested() const = 0;
  // The device's own clock (local calendar time).
  virtual DateTime Now() const = 0;
};

class AudioService {
 public:
  virtual ~AudioService() = default;
  // Plays a named sound; returns a handle for Stop (0 when nothing played).
  virtual int Play(const std::string& clip, float pitch, float volume, bool loop = false) = 0;
  virtual void Stop(int handle) = 0;
  virtual void SetVolume(int handle, float volume) = 0;
  virtual bool IsPlaying(int handle) const = 0;
};

class Vibration {
 public:
  virtual ~Vibration() = default;
  virtual void Init() = 0;
  virtual void Peek() = 0;  // short
  virtual void Pop() = 0;   // longer
};

class VideoPlayer {
 public:
  virtual ~VideoPlayer() = default;
  virtual void Play(const std::string& clip) = 0;
  virtual void Stop() = 0;
  virtual bool isPlaying() const = 0;
  // The picture the clip shows now, by name; empty when it shows none.
  virtual std::string picture() const { return {}; }
};

struct ScheduledNotification {
  double delaySeconds = 0;
  std::string title, text, smallIcon;
};

class Notifications {
 public:
  virtual ~Notifications() = default;
  virtual void Schedule(const ScheduledNotification& n) = 0;
  virtual void CancelAll() = 0;
};

// The services of the running application. Owned by whoever builds the
// application (the app, a test); game code reaches them through Platform::Get().
struct Platform {
  std::unique_ptr<DevicePrefs> prefs;
  std::unique_ptr<WebClient> web;
  std::unique_ptr<DeviceInfo> device;
  std::unique_ptr<AudioService> audio;
  std::unique_ptr<Vibration> vibration;
  std::unique_ptr<VideoPlayer> video;
  std::unique_ptr<Notifications> notifications;

  static Platform& Get();
  static void Set(Platform* p);  // none restores an empty headless platform
  // Fills every missing service with its headless implementation.
  void FillHeadless();
};

}  // namespace mc
