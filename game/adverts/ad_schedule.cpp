// Interstitial scheduling.
#include "game/adverts/ad_schedule.h"

#include "game/services/stored_time.h"
#include "game/services/backend.h"

namespace mc {

// Works from two stored times, GameStart and NextAd, to decide whether an interstitial may show,
// and moves NextAd forward after a reported advert. A missing GameStart refuses, while a missing
// NextAd allows as soon as FirstAd hours have passed.
bool AdSchedule::CanShowAd() {
  auto start = ReadStoredTime("GameStart");
  if (!start) return false;
  DateTime now = Backend::currentTime();
  if (now.SecondsSince(*start) < Backend::FirstAd * 3600.0) return false;
  auto next = ReadStoredTime("NextAd");
  if (!next) return true;
  return *next <= now;
}

int AdSchedule::PauseForDays(double days) {
  if (days >= 3) return Backend::AdDelayDay3;
  if (days >= 2) return Backend::AdDelayDay2;
  return Backend::AdDelayDay1;
}

void AdSchedule::ResetAdTimer() {
  DateTime now = Backend::currentTime();
  auto start = ReadStoredTime("GameStart");
  // Without a stored start this counts as day 0, so AdDelayDay1 applies; 2.5 days would pick
  // AdDelayDay2.
  double days = start ? now.SecondsSince(*start) / 86400.0 : 0;
  WriteStoredTime("NextAd", now.AddSeconds(PauseForDays(days)));
}

void AdSchedule::ItFinish() {
  Backend::SetInt("it_finish", Backend::GetInt("it_finish", 0) + 1);
  ResetAdTimer();
}

void AdSchedule::RvFinish() { ResetAdTimer(); }

}  // namespace mc
