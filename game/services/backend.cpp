// Backend: creation, service start, the per-frame work (upload timer,
// server-time refresh, loading overlay), pause and resume, notifications and
// the analytics hook.
#include "game/services/backend.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/device/platform.h"
#include "game/common/links.h"
#include "game/services/consent.h"
#include "game/services/loading.h"
#include "game/services/new_version.h"
#include "game/common/singleton.h"

namespace mc {

// ------------------------------------------------------------- lifecycle

void Backend::Awake() {
  // Before the singleton test, so a discarded duplicate wipes as well.
  WipeUnlessTutorialDone();
  duplicate_ = !ClaimInstance(instance, this);
  startScene = true;
}

void Backend::Start() {
  if (duplicate_) return;
  // The analytics and social SDKs of the platform have nothing to start here.
  Log::Info("App services initialised");
  RequestTimeFetch();
  if (GetInt("NotificationsInit", 0) == 1 || GetInt("Lvl", 0) > 1) InitNotifications();
  StartRoutine(LoadAsync());
  StartRoutine(LoadConfig());
  CancelAllNotifications();
}

void Backend::Update() {
  const float dt = Time::deltaTime();
  RunUploadTimer(dt);
  RunTimeCheck(dt);
  RefreshCurrentTime();
  RunLoadingOverlay(dt);
}

void Backend::RunUploadTimer(float dt) {
  if (saveTimer <= 0) return;
  saveTimer -= dt;
  if (saveTimer <= 0) SaveNow();
}

void Backend::RunTimeCheck(float dt) {
  checkTimeDelay += dt;
  if (checkTimeDelay <= 1 || !checkTime) return;
  checkTime = false;
  _timeRecieved = false;
  StopRoutine(timeRoutine_);
  timeRoutine_ = StartRoutine(GetServerTime());
}

void Backend::RefreshCurrentTime() {
  if (!_timeRecieved || loading) return;
  const DateTime now = Platform::Get().device->Now();
  _currentTime = serverTime.AddSeconds(now.SecondsSince(startTime));
}

void Backend::RequestTimeFetch() {
  checkTimeDelay = 0;
  checkTime = true;
  _timeRecieved = false;
}

void Backend::OnApplicationPause(bool paused) {
  if (paused) {
    prevPause = true;
    return;
  }
  CancelAllNotifications();
  if (prevPause && Time::realtimeSinceStartup() > 1) {
    prevPause = false;
    if (CheckTimeOnPause) RequestTimeFetch();
  }
}

// --------------------------------------------------- start-up and overlay

void Backend::StartStartupSequence() {
  // The start-up work belongs to a started service; a second time reply
  // while the sequence runs must not start it again.
  if (!started() || startupRoutine_.running()) return;
  startupRoutine_ = StartRoutine(StartupSequence());
}

Routine Backend::StartupSequence() {
  if (NewVersion* nv = NewVersion::instance.get()) {
    nv->Check();
    while (NewVersion::instance && NewVersion::instance->shown()) co_await FixedStep();
  }
  if (Consent* c = Consent::instance.get()) {
    c->Check();
    while (Consent::instance && Consent::instance->shown()) co_await FixedStep();
  }
  Routine load = LoadGameScene({}, 1);
  co_await load;
}

void Backend::RunLoadingOverlay(float dt) {
  Loading* l = Loading::instance.get();
  if (!l) return;
  GameObject* overlay = l->gameObject();
  if (!_timeRecieved || loading) {
    l->SetAlpha(1);
    overlay->SetActive(true);
    if (l->icon) l->icon->SetActive(true);
    return;
  }
  if (!overlay->activeSelf()) return;
  const bool consentHidden = !Consent::instance || !Consent::instance->shown();
  const bool newVersionHidden = !NewVersion::instance || !NewVersion::instance->shown();
  // Without a story runner there is no chapter to wait for.
  const bool chapterStarted = links::story->ChapterStarted();
  if (consentHidden && chapterStarted && newVersionHidden) {
    const float a = std::max(0.0f, l->alpha() - dt);
    l->SetAlpha(a);
    if (a == 0) overlay->SetActive(false);
  }
  if (l->icon) l->icon->SetActive(false);
}

// --------------------------------------------------------- notifications

const char* NotificationIconName(NotificationIcon icon) {
  switch (icon) {
    case NotificationIcon::Clock: return "Clock";
    case NotificationIcon::Event: return "Event";
    case NotificationIcon::Heart: return "Heart";
  }
  return "Clock";
}

void Backend::InitNotifications() {
  SetInt("NotificationsInit", 1);
  if (notificationsInitialized) return;
  notificationsInitialized = true;
  CancelAllNotifications();
}

void Backend::CancelAllNotifications() {
  if (auto& n = Platform::Get().notifications) n->CancelAll();
}

void Backend::SendNotification(NotificationIcon icon, DateTime dt, const std::string& title,
                               const std::string& message, const std::string& /*ticker*/,
                               const std::string& /*iconSmall*/, const std::string& /*iconBig*/,
                               bool /*sound*/, bool /*vibrate*/, bool /*lights*/,
                               Color /*color*/, const std::string& /*fileName*/) {
  auto& n = Platform::Get().notifications;
  if (!n) return;
  ScheduledNotification s;
  // A moment already past shows at once.
  s.delaySeconds = std::max(0.0, dt.SecondsSince(Platform::Get().device->Now()));
  s.title = title;
  s.text = message;
  s.smallIcon = NotificationIconName(icon);
  n->Schedule(s);
}

// ------------------------------------------------------------- analytics

void Backend::Event(const std::string& ev) {
  if (Backend* b = instance.get()) b->LogEvent(ev);
}

// The platform has no analytics service; the event only reaches the log.
void Backend::LogEvent(const std::string& ev) { Log::Info("Analytics event: " + ev); }

}  // namespace mc
