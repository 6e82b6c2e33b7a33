// Headless device services: in memory, deterministic, recording what the
// game asked of them. Tests and the headless game use them.
#pragma once
#include <deque>
#include <functional>
#include <map>

#include "engine/device/platform.h"

namespace mc {

class MemoryPrefs : public DevicePrefs {
 public:
  int GetInt(const std::string& key, int def) const override;
  void SetInt(const std::string& key, int value) override;
  std::string GetString(const std::string& key, const std::string& def) const override;
  const std::string* FindString(const std::string& key) const override;
  void SetString(const std::string& key, const std::string& value) override;
  bool HasKey(const std::string& key) const override;
  void DeleteKey(const std::string& key) override;
  void DeleteAll() override;
  std::vector<std::pair<std::string, Value>> All() const override;
  std::size_t writes = 0;

 protected:
  std::map<std::string, Value> values_;
};

// Answers requests through a handler (or queued replies), one frame later.
class HeadlessWeb : public WebClient {
 public:
  // Returns the reply for a request; nullopt means a network error.
  struct Reply { int status = 200; std::string body; };
  using Handler = std::function<std::optional<Reply>(const WebRequest&)>;
  void SetHandler(Handler h) { handler_ = std::move(h); }
  // Without a handler every request is a network error.
  std::shared_ptr<WebRequest> Get(const std::string& url) override;
  std::shared_ptr<WebRequest> PostForm(
      const std::string& url, std::vector<std::pair<std::string, std::string>> fields) override;
  void Pump() override;
  std::size_t inFlight() const override { return pending_.size(); }
  // Every request made, in order.
  std::vector<std::shared_ptr<WebRequest>> log;
  // Requests stay unanswered while held (to test replies in flight).
  bool hold = false;

 private:
  std::shared_ptr<WebRequest> Queue(std::shared_ptr<WebRequest> r);
  Handler handler_;
  std::deque<std::shared_ptr<WebRequest>> pending_;
};

class HeadlessDevice : public DeviceInfo {
 public:
  std::string id = "headless-device-0001";
  std::string name = "Headless";
  std::string model = "Desktop";
  std::string version = "1.4";
  std::vector<std::string> opened;
  bool quit = false;
  // Device clock: a start moment plus the engine's unscaled time.
  DateTime clockStart = DateTime::FromCivil(2026, 12, 23, 12, 0, 0, DateTimeKind::Local);
  double clockOffset = 0;  // tests move the device clock by hand

  std::string UniqueId() const override { return id; }
  std::string Name() const override { return name; }
  std::string Model() const override { return model; }
  std::string AppVersion() const override { return version; }
  void OpenURL(const std::string& url) override { opened.push_back(url); }
  void Quit() override { quit = true; }
  bool quitRequested() const override { return quit; }
  DateTime Now() const override;
};

class HeadlessAudio : public AudioService {
 public:
  struct Played { std::string clip; float pitch, volume; bool loop; int handle; };
  std::vector<Played> played;
  std::map<int, bool> playing;
  int Play(const std::string& clip, float pitch, float volume, bool loop) override;
  void Stop(int handle) override { playing[handle] = false; }
  void SetVolume(int, float) override {}
  bool IsPlaying(int handle) const override;

 private:
  int next_ = 1;
};

class HeadlessVibration : public Vibration {
 public:
  int inits = 0, peeks = 0, pops = 0;
  void Init() override { ++inits; }
  void Peek() override { ++peeks; }
  void Pop() override { ++pops; }
};

class HeadlessVideo : public VideoPlayer {
 public:
  std::vector<std::string> played;
  bool playing = false;
  std::string frame;  // the picture the clip shows now
  void Play(const std::string& clip) override { played.push_back(clip); playing = true; }
  void Stop() override { playing = false; }
  bool isPlaying() const override { return playing; }
  std::string picture() const override { return playing ? frame : std::string(); }
};

class HeadlessNotifications : public Notifications {
 public:
  std::vector<ScheduledNotification> scheduled;
  int cancels = 0;
  void Schedule(const ScheduledNotification& n) override { scheduled.push_back(n); }
  void CancelAll() override { scheduled.clear(); ++cancels; }
};

}  // namespace mc
