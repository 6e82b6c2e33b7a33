// Headless device services.
#include "engine/device/headless.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace mc {

// ---------------------------------------------------------------- Platform

namespace {
// Provides in-memory device services and the registry through which they are reached.
// Platform::Get returns the platform given to Set, or else a shared fallback filled on first use.
// The registry does not own the platform it is given, so Set must be called with null before that
// platform is destroyed. Web requests wait in a queue until Pump answers them, while preferences
// and sounds take effect at once.
Platform* g_platform = nullptr;
Platform& Fallback() {
  static Platform p;
  if (!p.prefs) p.FillHeadless();
  return p;
}
}  // namespace

Platform& Platform::Get() { return g_platform ? *g_platform : Fallback(); }
void Platform::Set(Platform* p) { g_platform = p; }

void Platform::FillHeadless() {
  if (!prefs) prefs = std::make_unique<MemoryPrefs>();
  if (!web) web = std::make_unique<HeadlessWeb>();
  if (!device) device = std::make_unique<HeadlessDevice>();
  if (!audio) audio = std::make_unique<HeadlessAudio>();
  if (!vibration) vibration = std::make_unique<HeadlessVibration>();
  if (!video) video = std::make_unique<HeadlessVideo>();
  if (!notifications) notifications = std::make_unique<HeadlessNotifications>();
}

// ------------------------------------------------------------- MemoryPrefs

int MemoryPrefs::GetInt(const std::string& key, int def) const {
  auto it = values_.find(key);
  // A key that holds a string counts as absent here and gives the default, as an integer does in
  // GetString.
  return it != values_.end() && it->second.isInt ? it->second.i : def;
}

void MemoryPrefs::SetInt(const std::string& key, int value) {
  values_[key] = Value{true, value, {}};
  ++writes;
}

std::string MemoryPrefs::GetString(const std::string& key, const std::string& def) const {
  auto it = values_.find(key);
  return it != values_.end() && !it->second.isInt ? it->second.s : def;
}

const std::string* MemoryPrefs::FindString(const std::string& key) const {
  auto it = values_.find(key);
  return it != values_.end() && !it->second.isInt ? &it->second.s : nullptr;
}

void MemoryPrefs::SetString(const std::string& key, const std::string& value) {
  // Into the string already there, so that a text rewritten often (the
  // board, the mirror) keeps its buffer.
  Value& v = values_[key];
  // The key may have held an integer until now, so both the type and the old number are reset.
  v.isInt = false;
  v.i = 0;
  v.s.assign(value);
  ++writes;
}

bool MemoryPrefs::HasKey(const std::string& key) const { return values_.count(key) > 0; }
void MemoryPrefs::DeleteKey(const std::string& key) {
  // Only a key that was really there counts as a write, whereas DeleteAll counts even on an empty
  // store.
  if (values_.erase(key)) ++writes;
}
void MemoryPrefs::DeleteAll() {
  values_.clear();
  ++writes;
}

std::vector<std::pair<std::string, DevicePrefs::Value>> MemoryPrefs::All() const {
  return {values_.begin(), values_.end()};
}

// -------------------------------------------------------------- HeadlessWeb

std::shared_ptr<WebRequest> HeadlessWeb::Queue(std::shared_ptr<WebRequest> r) {
  // The log, the queue and the caller share one request object, so what Pump fills in is seen by
  // all of them.
  log.push_back(r);
  pending_.push_back(r);
  return r;
}

std::shared_ptr<WebRequest> HeadlessWeb::Get(const std::string& url) {
  auto r = std::make_shared<WebRequest>();
  r->url = url;
  r->method = "GET";
  return Queue(std::move(r));
}

std::shared_ptr<WebRequest> HeadlessWeb::PostForm(
    const std::string& url, std::vector<std::pair<std::string, std::string>> fields) {
  auto r = std::make_shared<WebRequest>();
  r->url = url;
  r->method = "POST";
  r->form = std::move(fields);
  return Queue(std::move(r));
}

void HeadlessWeb::Pump() {
  if (hold) return;
  // The queue is taken out first, so a request made by the handler lands in pending_ and waits for
  // the next Pump instead of disturbing this loop.
  auto work = std::move(pending_);
  pending_.clear();
  for (auto& r : work) {
    std::optional<Reply> reply;
    if (handler_) reply = handler_(*r);
    // Any reply counts as a working network, even with status 404; only the lack of one sets
    // networkError.
    if (reply) {
      r->status = reply->status;
      r->text = std::move(reply->body);
    } else {
      r->networkError = true;
      r->error = "Cannot connect to destination host";
    }
    // Set on failure as well, so a caller that waits for done also learns of a network error.
    r->done = true;
  }
}

// ----------------------------------------------------------- HeadlessDevice

DateTime HeadlessDevice::Now() const {
  // With 30 seconds of engine time and an offset of 3600, a start at 12:00:00 reads 13:00:30.
  return clockStart.AddSeconds(Time::unscaledTime() + clockOffset);
}

// ------------------------------------------------------------ HeadlessAudio

int HeadlessAudio::Play(const std::string& clip, float pitch, float volume, bool loop) {
  int h = next_++;
  played.push_back({clip, pitch, volume, loop, h});
  // Stays true until Stop, even for a sound that does not loop, because nothing here models a
  // clip's length.
  playing[h] = true;
  return h;
}

bool HeadlessAudio::IsPlaying(int handle) const {
  auto it = playing.find(handle);
  return it != playing.end() && it->second;
}

}  // namespace mc
