// One bot's whole game: a fresh data folder, the game in process with a
// fixed seed, clock and configuration, the bot playing until the story
// ends, it stalls or its hours run out. The run keeps the figures of the
// report (read from the store, which the bot itself never looks at), a
// timeline, and the bot's every command as an automation script that
// `mergecase --headless --script` plays again.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mc::sim {

struct BotRunOptions {
  std::string contentDir;
  std::string configFile;  // the configuration text the game's save server serves
  std::string configName;  // "A", "B": how the report names it
  std::uint64_t seed = 1;
  std::int64_t clock = 0;  // the device clock's start, as a date-time stamp
  double hours = 48;       // the most game hours to play
  std::string dataDir;     // fresh; removed afterwards unless `keepData`
  std::string outDir;      // the bot's files: result.json, timeline.csv, actions.txt (and stall.txt, screen.png)
  bool keepData = false;
  // Go on playing after the story's end until the hours run out (the
  // economy past the story).
  bool playOn = false;
  // Hours without progress, while waiting cannot help, that make a stall.
  double stallHours = 6;
};

struct BotResult {
  std::uint64_t seed = 0;
  std::string config;
  bool finished = false;
  double hours = 0;
  std::optional<std::string> stall;
  std::vector<double> levels;    // game hour of each level-up
  std::vector<double> chapters;  // game hour of each chapter's end
  long orders = 0, merges = 0, drops = 0, steps = 0;
  long energySpent = 0, gemsEarned = 0, gemsSpent = 0, starsEarned = 0;
  double waitsHours = 0;
  double cpuSeconds = 0;
  long turns = 0;
  // What the game's engine did for it: frames, fixed steps of 0.02 s, and
  // the automation commands the bot gave (where its CPU time goes).
  long frames = 0, fixedSteps = 0, commands = 0;
  std::string error;  // the game could not start (content that cannot load)

  std::string ToJson() const;
  static std::optional<BotResult> FromJson(const std::string& text);
};

// Plays one bot in this process. The game's services keep process-wide
// state, so one process plays one bot (the runner forks one per bot).
BotResult RunBot(const BotRunOptions& options);

}  // namespace mc::sim
