// The event button of a weekly event.
#include "game/events/event_button.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "engine/device/platform.h"
#include "game/board/game_field.h"
#include "game/board/loot_box.h"
#include "game/ui/screen_util.h"
#include "game/services/stored_time.h"
#include "game/common/windows.h"
#include "game/events/event_boards.h"
#include "game/events/event_schedule.h"
#include "game/events/the_fair.h"
#include "game/localisation/localization_loader.h"
#include "game/services/backend.h"

namespace mc {

bool EventButton::EventProgress(DateTime& timeStart, DateTime& timeEnd) {
  std::optional<DateTime> activeStart;
  if (Backend::HasKey("EventActiveStart")) activeStart = ReadStoredTime("EventActiveStart");
  // Callers use timeStart even when this returns false: Refresh counts down to it and
  // SendNotifications plans from it.
  return events::EventProgress(Backend::currentTime(), activeStart, timeStart, timeEnd);
}

int EventButton::CurrentWeek() { return events::WeekOfYear(Backend::currentTime()); }

bool EventButton::ThisWeekEvent() const {
  return events::RunsOnWeek(CurrentWeek(), runOnWeeks, excludeWeeks, weekNo, maxWeeks);
}

bool EventButton::LvlReached() {
  // The stored level is compared with the minimum less one: with the default 5, a stored "Lvl" of
  // 4 passes and 3 does not. A missing "Lvl" counts as 0.
  return Backend::GetInt("Lvl", 0) >= Backend::RemoteGetInt("MinLvlForEvent", 5) - 1;
}

std::string EventButton::TimeSpanToString(double seconds) { return events::TimeSpanToString(seconds); }

std::string EventButton::WeekKeyPrefix() const {
  // Case is ignored, and any prefix other than "christmas", even an empty one, falls under
  // "event_1_".
  return text::ToLower(boardPrefix) == "christmas" ? "event_2_" : "event_1_";
}

void EventButton::ResetProcessState() {
  maxWeeks = 1;
  sendNotificationASAP = false;
  theFairEventShown = false;
  TheFair::revenuePopupPending = true;
}

GameField* EventButton::Board() const { return board ? board.get() : GameField::instance.get(); }

void EventButton::Start() {
  if (eventScene.empty()) return;
  // The designer's value is the fallback, so a week list stays as it was set when no remote value
  // exists.
  excludeWeeks = Backend::RemoteGetString(eventScene + "ExcludeWeeks", excludeWeeks);
  runOnWeeks = Backend::RemoteGetString(eventScene + "RunOnWeeks", runOnWeeks);
}

void EventButton::Update() {
  // The countdown stands still until the server time arrives; refresh_ starts at 0, so the first
  // update after that refreshes at once.
  if (!Backend::timeRecieved()) return;
  refresh_ -= Time::deltaTime();
  if (refresh_ > 0) return;
  refresh_ = kRefresh;
  Refresh();
}

bool EventButton::EligibleView(GameField* f) const {
  if (!f) return false;
  const bool renovating = IsShown(f->renovationBack.get());
  if (f->StoryPlays()) return false;
  // The renovation check belongs to the second case only: a button shown during play ignores it.
  return showWhenPlaying ? f->IsPlaying() : !f->IsPlaying() && !renovating;
}

void EventButton::Refresh() {
  GameField* f = Board();
  const bool week = ThisWeekEvent();
  DateTime start, end;
  // Outside an event week the schedule is not asked and start and end keep their defaults; the
  // button and its inactive part are both hidden then.
  const bool running = week && EventProgress(start, end);
  const bool lootBoxOpen = LootBox::instance && IsShown(LootBox::instance->gameObject());
  bool show = EligibleView(f) && week && !lootBoxOpen;
  if (week && showWhenActiveOnly && !running && !Backend::RemoteGetBool("ShowInactiveEventButton", false))
    show = false;
  SetShown(button, show);
  SetShown(active, running);
  SetShown(inactive, week && !running);
  // Pop-ups do not depend on `show`, so a hidden button can still open the event window.
  if (!disablePopup) Popups(f, running);
  const DateTime now = Backend::currentTime();
  if (running) {
    // Written once: every store write rebuilds the whole mirror.
    if (!eventName.empty() && Backend::GetInt(eventName, 0) != 1) Backend::SetInt(eventName, 1);
    SetText(timer, TimeSpanToString(end.SecondsSince(now)));
  } else {
    SetText(timerto, TimeSpanToString(start.SecondsSince(now)));
  }
}

void EventButton::Popups(GameField* f, bool running) {
  TheFair* w = theFair.get();
  if (!w || Time::realtimeSinceStartup() <= kPopupAfter) return;
  // Only the key's presence counts. Refresh stores it whenever the event runs, so a player can be
  // a participant without having entered the event scene.
  const bool participant = !eventName.empty() && Backend::HasKey(eventName);
  const bool busy = f && (Windows::AnyShown(WindowRole::kEvent) || f->StoryPlays());
  // theFairEventShown is not tested here, so the claim is offered again after the window closes,
  // until DeactiveButton deletes the eventName key.
  if (!running && !w->visible() && participant && LvlReached() && !busy) {
    // The event is over for a player who took part: offer the claim.
    if (inEventButton) w->onlyClose = true;
    theFairEventShown = true;
    ShowFair();
    return;
  }
  // The flag is static: the first button to announce its event uses up the announcement for every
  // other button until ResetProcessState.
  if (f && f->canShowExtranOffers && !f->IsPaused() && !f->StoryPlays() && !Windows::AnyShown(WindowRole::kEvent) &&
      (running || participant) && LvlReached() && !w->onlyClose && !theFairEventShown) {
    theFairEventShown = true;
    ShowFair();
  }
}

void EventButton::ShowFair() {
  GameField* f = Board();
  TheFair* w = theFair.get();
  if (!w || !f) return;
  if (IsShown(f->tutorialWindow.get())) return;
  w->eventButton = this;
  // The callback may run long after this call, so it holds a Ref and tests it instead of using a
  // bare `this`.
  Ref<EventButton> self(this);
  TheFair::Action finished;
  // Without onlyClose the finished action stays empty; with it, finishing leads back to the main
  // scene.
  if (w->onlyClose) finished = [] { EventBoards::ReturnToMain(); };
  w->Show(*f, [self] { if (self) self->EnterEvent(); }, std::move(finished));
}

void EventButton::EnterEvent() {
  const std::string key = WeekKeyPrefix() + text::Pad2(CurrentWeek());
  // The week's key makes "num" count weeks entered, not visits: entering three times in week 12
  // stores "event_1_12" once and adds 1.
  if (!Backend::HasKey(key)) {
    Backend::SetInt(key, 1);
    Backend::SetInt(WeekKeyPrefix() + "num", Backend::GetInt(WeekKeyPrefix() + "num", 0) + 1);
  }
  if (eventScene.empty()) return;
  Log::Info("Entering the event scene " + eventScene);
  Backend::LoadScene(eventScene);
}

void EventButton::DeactiveButton() {
  for (const auto& k : keysToClear)
    if (!k.empty()) Backend::DeleteKey(k);
  // With this key gone the player is no longer a participant, which stops Popups from offering the
  // claim again.
  if (!eventName.empty()) Backend::DeleteKey(eventName);
  if (boardPrefix.empty()) {
    // Every key holds the empty text: the wipe would take the whole game.
    Log::Warn("Event " + eventScene + " has no board prefix; its board keys are left alone");
  } else {
    // If this event's board is being played, this call also disables it and starts loading the
    // main scene.
    EventBoards::WipeEvent(boardPrefix);
  }
  SetShown(button, false);
}

void EventButton::OnApplicationPause(bool paused) {
  if (paused) SendNotifications();
}

void EventButton::SendNotifications() {
  // A button meant for the playing view schedules nothing, nor does one whose event is not on this
  // week.
  if (Backend::GetInt("NotificationsInit", 0) != 1 || !Backend::timeRecieved() || showWhenPlaying ||
      !ThisWeekEvent())
    return;
  auto text = [](const std::string& key) { return LocalizationLoader::Localize(key, false); };
  const std::string base = "notification_" + eventScene;
  const std::string title = text(base + "_header");
  const double beforeStart = Backend::RemoteGetInt(eventScene + "NotificationBeforeStart", 0);
  const double beforeEnd = Backend::RemoteGetInt(eventScene + "NotificationBeforeEnd", 3);
  // Notifications count on the device clock; the schedule is server time. A
  // server moment is as far from the device's now as it is from the game's.
  const DateTime deviceNow = Platform::Get().device->Now();
  const DateTime serverNow = Backend::currentTime();
  // Example: the device reads 10:00 while the server reads 12:00. An event at 15:00 server time is
  // 3 hours away, so it becomes 13:00 on the device.
  auto onDevice = [&](DateTime server) { return deviceNow.AddSeconds(server.SecondsSince(serverNow)); };
  auto send = [&](DateTime at, const std::string& message) {
    Backend::SendNotification(NotificationIcon::Heart, at, title, text(base + message));
  };
  const double hours = events::kEventDays * 24;
  DateTime start, end;
  DateTime startOnDevice;
  // This case skips the schedule and treats the event as starting ten seconds from now on the
  // device clock.
  if (sendNotificationASAP) {
    startOnDevice = deviceNow.AddSeconds(10);
  } else if (EventProgress(start, end)) {
    // The event has already begun, so only the end reminder is left to plan, by default 3 hours
    // before the end.
    send(onDevice(end).AddHours(-beforeEnd), "_end");
    return;
  } else {
    startOnDevice = onDevice(start);
  }
  send(startOnDevice.AddHours(-beforeStart), "_start");
  // The end is worked out from the start and the event's length, because `end` is never filled
  // when sendNotificationASAP is set.
  send(startOnDevice.AddHours(hours - beforeEnd), "_end");
}

void EventButton::RemapRefs(const RefRemapper& r) {
  // Lists each Ref field of the class; a newly added one belongs here too.
  r(active); r(inactive); r(theFair); r(button); r(timer); r(timerto); r(board);
}

}  // namespace mc
