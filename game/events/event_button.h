// EventButton: the board screen's button of one weekly event (the fair, the
// Christmas event). It shows whether the event runs and how long until it
// starts or ends, opens the event window, schedules the event's reminders
// when the game goes to the background, and wipes the event's data once the
// player has claimed (or the event ended without a reward).
//
// The component sits on a holder object that stays active; `button` is the
// part that shows and hides, so a hidden button keeps refreshing itself.
#pragma once
#include <string>
#include <vector>

#include "engine/core/date_time.h"
#include "engine/core/game_object.h"
#include "engine/ui/ui.h"

namespace mc {

class GameField;
class TheFair;

class EventButton : public ComponentOf<EventButton> {
 public:
  static constexpr float kRefresh = 0.2f;
  static constexpr double kPopupAfter = 3;  // seconds of app time before any pop-up

  // Designer values.
  std::string eventName;    // stored 1 while the player takes part
  std::string eventScene;   // the event's scene; prefix of its configuration and text keys
  std::string boardPrefix;  // the event board's key prefix ("Fair", "Christmas")
  int weekNo = 0;
  std::string excludeWeeks, runOnWeeks;
  bool showWhenPlaying = false;
  bool showWhenActiveOnly = false;
  bool disablePopup = false;
  bool inEventButton = false;
  std::vector<std::string> keysToClear;
  Ref<GameObject> active, inactive;
  Ref<TheFair> theFair;
  Ref<GameObject> button;
  Ref<Text> timer, timerto;
  Ref<GameField> board;  // GameField::instance when none

  static inline int maxWeeks = 1;
  static inline bool sendNotificationASAP = false;
  static inline bool theFairEventShown = false;

  // The schedule at the server time (developer start "EventActiveStart"
  // when stored).
  static bool EventProgress(DateTime& timeStart, DateTime& timeEnd);
  bool ThisWeekEvent() const;
  static bool LvlReached();
  static int CurrentWeek();
  static std::string TimeSpanToString(double seconds);
  // Wipes the event: keysToClear, eventName and every key holding boardPrefix.
  void DeactiveButton();
  // Opens the event window (nothing while the board tutorial window shows).
  void ShowFair();
  // One refresh (every kRefresh seconds once the server time is known).
  void Refresh();
  // Schedules the event's reminders (the game goes to the background).
  void SendNotifications();
  // "event_1_" for the fair, "event_2_" for the Christmas event.
  std::string WeekKeyPrefix() const;
  // Back to what a fresh process starts with (tests, the automation driver).
  static void ResetProcessState();

  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void RemapRefs(const RefRemapper& r) override;

 private:
  GameField* Board() const;
  bool EligibleView(GameField* f) const;
  void Popups(GameField* f, bool running);
  void EnterEvent();
  float refresh_ = 0;
};

}  // namespace mc
