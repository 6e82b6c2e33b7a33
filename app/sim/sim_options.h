// mergecase-sim's command line, and the configurations it plays.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mc::sim {

struct SimOptions {
  std::string contentDir;
  int seeds = 0;            // seeds 1 to N
  double hours = 0;         // the most game hours a bot plays
  std::string reportDir;
  std::vector<std::pair<std::string, std::string>> sets;  // --set KEY=VALUE, in order
  std::string compareFile;  // --compare: a second configuration text
  int jobs = 0;             // bots at once; 0 = one per core
  std::int64_t clock = 0;   // the device clock's start (the same for every bot)
  bool keepData = false;    // keep each bot's data folder
  bool playOn = false;      // go on playing past the story's end until the hours run out
};

// The device clock every bot starts on unless --start says otherwise: a
// Monday morning, so a run never depends on today's date.
std::int64_t DefaultStart();

// Parses the command line; on a bad argument returns nothing with `error`
// set (empty `error`: --help).
std::optional<SimOptions> ParseSimOptions(int argc, char** argv, std::string& error);
std::string SimUsage();

// `base` (a configuration text) with KEY=VALUE lines for `sets`, placed
// before the developer section (whose first line ends the reading of the
// text for players, so lines after it would not count) and after every
// line already there, so that they win.
std::string WithOverrides(const std::string& base, const std::vector<std::pair<std::string, std::string>>& sets);

// Why a --set KEY=VALUE cannot be a configuration line, or nothing when it can.
std::optional<std::string> BadOverride(const std::string& key, const std::string& value);

}  // namespace mc::sim
