// The analytics hook.
#include "game/services/game_events.h"

#include "game/common/links.h"

namespace mc {

// Counts every reported event and keeps just the newest one; the progress prefix depends on the
// board alone, an empty board prefix giving "progress".
void GameEvents::Event(const std::string& ev, const std::string& param, const std::string& param2,
                       const std::string& param3) {
  ++count;
  last = Record{ev, param, param2, param3};
}

std::string GameEvents::GetProgressPrefix(const std::map<std::string, std::string>& /*dict*/) {
  if (links::board->BoardPrefix().empty()) return "progress";
  return "event_progress";
}

}  // namespace mc
