// Reminders scheduled when the game goes to the background: energy full
// again, and every generator on the board that finishes recharging.
#include "game/board/game_field.h"

#include "engine/device/platform.h"
#include "game/board/tile.h"
#include "game/localisation/localization_loader.h"
#include "game/services/backend.h"

namespace mc {

// Schedules reminders when the app is paused, on a board not marked duplicate_. Nothing is sent
// until the NotificationsInit flag is 1 and the backend has received its time, because recharge
// ends are measured against that time.
void GameField::OnApplicationPause(bool paused) {
  if (paused && !duplicate_) SendNotifications();
}

void GameField::SendNotifications() {
  if (Backend::GetInt("NotificationsInit", 0) != 1 || !Backend::timeRecieved()) return;
  const DateTime deviceNow = Platform::Get().device->Now();
  const int energy = Backend::GetInt("Energy", 0);
  // Each missing point counts as 120 seconds: at 70 energy the reminder is due in 30 * 120 = 3600
  // seconds, and at 100 or more there is none.
  if (energy < 100) {
    Backend::SendNotification(NotificationIcon::Event, deviceNow.AddSeconds((100 - energy) * 120.0),
                              LocalizationLoader::Localize("notification_energy_header", false),
                              LocalizationLoader::Localize("notification_energy", false));
  }
  const DateTime now = Backend::currentTime();
  for (Tile* t : GetAllGenerators()) {
    auto end = DateTime::ParseStamp(t->rechargeEnd);
    // A stamp that does not parse, or an end that is not later than the backend's time, gives no
    // reminder.
    if (!end || !(*end > now)) continue;
    // The span left is measured on the backend's clock and then added to the device's clock, so a
    // device clock that is set wrong does not change the wait.
    Backend::SendNotification(NotificationIcon::Clock, deviceNow.AddSeconds(end->SecondsSince(now)),
                              LocalizationLoader::Localize("notification_recharge_header", false),
                              LocalizationLoader::Localize("notification_recharge", false));
  }
}

}  // namespace mc
