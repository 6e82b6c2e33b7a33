// GameEvents: the one analytics hook the game reports its moments to.
//
// No event leaves the game: the hook records only how many events it saw and
// the last one, for tests and the automation driver. Nothing the player sees
// depends on it.
#pragma once
#include <map>
#include <string>

namespace mc {

class GameEvents {
 public:
  struct Record {
    std::string ev, param, param2, param3;
  };

  static void Event(const std::string& ev, const std::string& param = "",
                    const std::string& param2 = "", const std::string& param3 = "");
  // "progress" on the main board (or without a board), "event_progress" on
  // an event board. The dictionary is not consulted.
  static std::string GetProgressPrefix(const std::map<std::string, std::string>& dict = {});

  static inline long count = 0;
  static inline Record last;
};

}  // namespace mc
