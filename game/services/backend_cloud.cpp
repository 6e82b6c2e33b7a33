// Backend: the cloud save, the server time and scene changes.
#include <algorithm>
#include <cctype>
#include <unordered_set>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "game/common/links.h"
#include "engine/device/platform.h"
#include "game/services/backend.h"
#include "game/services/web_wait.h"

namespace mc {

OrderedMap ReadConfigLines(std::string_view text, bool wholeValue);

namespace {

constexpr const char* kCloudVersion = "2.0";
// The longest pause between two cloud-load attempts, in seconds.
constexpr double kMaxCloudRetryPause = 60;
// Error pages can be long; the log keeps their start.
constexpr std::size_t kLoggedBody = 200;

std::string& UrlSetting() {
  static std::string base;
  return base;
}

std::string Describe(const WebRequest& r) {
  if (r.networkError) return r.error.empty() ? "network error" : r.error;
  return "HTTP status " + std::to_string(r.status);
}


// The first non-blank line as whole Unix seconds, within the calendar.
std::optional<std::int64_t> ParseTimeReply(const std::string& body) {
  for (const auto& line : text::Split(body, '\n')) {
    const std::size_t a = line.find_first_not_of(" \t\r");
    if (a == std::string::npos) continue;
    const std::size_t b = line.find_last_not_of(" \t\r");
    auto secs = text::ParseInt64(std::string_view(line).substr(a, b - a + 1));
    if (!secs) return std::nullopt;
    constexpr std::int64_t kMin = -DateTime::kUnixEpochTicks / DateTime::kTicksPerSecond;
    constexpr std::int64_t kMax =
        (DateTime::kMaxTicks - DateTime::kUnixEpochTicks) / DateTime::kTicksPerSecond;
    if (*secs < kMin || *secs > kMax) return std::nullopt;
    return secs;
  }
  return std::nullopt;
}

}  // namespace

// ---------------------------------------------------------------- settings

void Backend::SetServerUrl(const std::string& base) {
  UrlSetting() = base;
  if (!base.empty() && base.back() != '/') UrlSetting() += '/';
}

const std::string& Backend::url() { return UrlSetting(); }

std::string Backend::GetDeviceID() { return Platform::Get().device->UniqueId(); }

// -------------------------------------------------------------- game time

bool Backend::timeRecieved() {
  Backend* b = instance.get();
  return b && b->_timeRecieved;
}

DateTime Backend::currentTime() {
  Backend* b = instance.get();
  return b ? b->_currentTime : Platform::Get().device->Now();
}

DateTime Backend::UnixTimeStampToDateTime(double seconds) {
  return DateTime::FromUnixSeconds(seconds);
}

Routine Backend::GetServerTime() {
  _timeRecieved = false;
  for (;;) {
    auto req = Platform::Get().web->Get(url() + "time.php");
    auto reply = ReplyOf(req);
    co_await reply;
    if (!req->ok()) {
      Log::Warn("Server time request failed: " + Describe(*req));
      continue;
    }
    auto secs = ParseTimeReply(req->text);
    if (!secs) {
      Log::Warn("Wrong time format: " + req->text.substr(0, kLoggedBody));
      continue;
    }
    ApplyServerTime(UnixTimeStampToDateTime(static_cast<double>(*secs)));
    co_return;
  }
}

void Backend::ApplyServerTime(DateTime serverNow) {
  serverTime = serverNow;
  _timeRecieved = true;
  Log::Info("Server time " + serverTime.ToString());
  startTime = Platform::Get().device->Now();
  _currentTime = serverTime;
  if (!HasKey("GameStart")) SetString("GameStart", currentTime().ToStamp());
  if (startScene) StartStartupSequence();
}

// ------------------------------------------------------------- cloud copy

std::optional<int> Backend::CloudInt(const std::string& held) {
  if (held.empty() || held[0] != '!') return std::nullopt;
  return text::ParseInt(std::string_view(held).substr(1));
}

bool Backend::CloudCarries(const std::string& key, const std::string& held) {
  // The mirror's own separators and line breaks first.
  if (!Mirrorable(key, held)) return false;
  constexpr std::string_view kNeverInKey = " #;:";
  if (key.find_first_of(kNeverInKey) != std::string::npos) return false;
  if (held.find_first_of(" #") != std::string::npos) return false;
  // A value of nothing but "=" reads back as a line without one.
  if (!held.empty() && held.find_first_not_of('=') == std::string::npos) return false;
  // A ":" makes the reader test the text before it for a version ("1.4")
  // or a test group ("Name,B"). With the key and its "=" in front it can
  // only ever match a group whose first part is a key holding "=": still,
  // a "," before the first ":" is not risked.
  if (const std::size_t colon = held.find(':'); colon != std::string::npos &&
                                                held.find(',') < colon)
    return false;
  return true;
}

std::string Backend::BuildCloudCopy(const OrderedMap& prefs) {
  std::string out;
  out.reserve(prefs.textSize() + 2 * prefs.size() + 4);
  out += kCloudVersion;
  out += '\n';
  for (const auto& [key, held] : prefs) {
    if (key == "ForceReload") continue;
    if (!CloudCarries(key, held)) {
      // Once per key and process: uploads follow every few board changes.
      static std::unordered_set<std::string> reported;
      if (reported.insert(key).second)
        Log::Warn("Store key " + key + " kept off the cloud copy: the copy cannot carry its value whole");
      continue;
    }
    out += key;
    out += '=';
    out += held;
    out += '\n';
  }
  return out;
}

OrderedMap Backend::ReadCloudCopy(std::string_view textIn) {
  OrderedMap copy = text::StartsWith(textIn, kCloudVersion) ? ReadConfigLines(textIn, true)
                                                            : GetPlayerPrefsFromString(textIn);
  // The store's own keys are never taken from a copy.
  for (const char* own : {"PlayerPrefs", "LastLoadedConfig"})
    if (copy.Erase(own)) Log::Warn(std::string("Cloud copy entry ") + own + " ignored");
  return copy;
}

bool Backend::ReadCloudReply(const WebRequest& reply) {
  OrderedMap copy = ReadCloudCopy(reply.text);
  if (copy.empty()) {
    Log::Info("No cloud saved games");
    return false;
  }
  if (copy.Erase("ForceReload")) forceReload = true;
  savedData = reply.text;
  savedExp = CloudInt(copy.Get("Exp")).value_or(0);
  Log::Info("Saved game found " + std::to_string(savedExp));
  return true;
}

// ------------------------------------------------------- load and upload

Routine Backend::LoadAsync() {
  double pause = 1;
  for (;;) {
    auto req = Platform::Get().web->Get(url() + "getScore.php?name=" + text::PercentEncode(GetDeviceID()));
    auto reply = ReplyOf(req);
    co_await reply;
    if (req->ok()) {
      ReadCloudReply(*req);
      break;
    }
    // Until the server has answered, an upload could replace a copy that
    // has not been seen yet; so keep asking, ever more slowly.
    Log::Warn("Cloud load failed: " + Describe(*req) + "; retrying in " +
              std::to_string(static_cast<int>(pause)) + " s");
    co_await RealSeconds(pause);
    pause = std::min(pause * 2, kMaxCloudRetryPause);
  }
  gameLoaded = true;
  if (uploadWaiting_) {
    uploadWaiting_ = false;
    SaveNow();
  }
}

void Backend::SaveNow() {
  if (!gameLoaded) {
    // Sent once the cloud load has answered.
    uploadWaiting_ = true;
    return;
  }
  // A less advanced device never overwrites a more advanced copy.
  if (GetInt("Exp", 0) < savedExp) return;
  StopRoutine(saveRoutine_);
  saveRoutine_ = StartRoutine(SaveAsync());
}

Routine Backend::SaveAsync() {
  InitPlayerPrefs();
  if (playerPrefs->Erase("ForceReload")) SavePlayerPrefs();
  auto req = Platform::Get().web->PostForm(
      url() + "addScore.php", {{"name", GetDeviceID()}, {"data", BuildCloudCopy(*playerPrefs)}});
  auto reply = ReplyOf(req);
  co_await reply;
  if (!req->ok()) Log::Warn("Cloud upload failed: " + Describe(*req));
}

// --------------------------------------------------------------- restore

bool Backend::CloudGameAvailable() const {
  return (GetInt("Exp", 0) < savedExp && LookUpRemoteBool("CheckCloudSave", false)) || forceReload;
}

bool Backend::CloudGameForceReload() const { return forceReload && !hasReloaded; }

void Backend::RestoreFromData() {
  hasReloaded = true;
  OrderedMap copy = ReadCloudCopy(savedData);
  DeleteKey("ForceReload");
  copy.Erase("ForceReload");
  for (const auto& [key, held] : copy) {
    if (auto n = CloudInt(held))
      SetInt(key, *n);
    else
      SetString(key, held);
  }
  // Before anything saves again, the board must show what was restored, or
  // its next save would put the old board back.
  links::board->ReloadFromStore();
  ClearSavedData();
}

void Backend::ClearSavedData() {
  forceReload = false;
  savedData.clear();
  savedExp = 0;
  Save(0.1f);
}

// ---------------------------------------------------------- scene change

void Backend::LoadScene(const std::string& scene) {
  Backend* b = instance.get();
  if (!b) {
    Engine::Current().scenes().LoadSceneAsync(scene);
    return;
  }
  b->RequestTimeFetch();
  b->StartRoutine(b->LoadSceneAfterTimeFetch(scene));
}

Routine Backend::LoadSceneAfterTimeFetch(std::string scene) {
  co_await RealSeconds(1);
  Routine load = LoadGameScene(std::move(scene));
  co_await load;
}

Routine Backend::LoadGameScene(std::string scene, int buildIndex) {
  startScene = false;
  loading = true;
  auto& scenes = Engine::Current().scenes();
  auto op = scene.empty() ? scenes.LoadSceneAsync(buildIndex) : scenes.LoadSceneAsync(scene);
  if (op) {
    auto done = DoneOf(op);
    co_await done;
  }
  loading = false;
}

}  // namespace mc
