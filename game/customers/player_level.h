// The player's experience curve and level rewards.
//
// Level L (0-based, shown as L + 1) begins at GetLvlExp(L) experience. A
// board's configured list ("LvlForExp") gives the thresholds directly; past
// its end the last step repeats. Without a list an event board uses 5000 per
// level and the main board the built-in curve.
#pragma once
#include <string>
#include <vector>

namespace mc {

// Experience at which `lvl` begins. `lvlForExp` is used only with at least
// 3 entries; `eventBoard` is true on a board with a configuration prefix.
int GetLvlExp(int lvl, const std::vector<int>& lvlForExp, bool eventBoard);

// Reads a "LvlForExp" text: comma-separated integers, empty pieces dropped.
// An entry that is not a whole decimal number is left out with a log line,
// so a typo in the configuration never stops the board from starting.
std::vector<int> ParseLvlForExp(const std::string& text);

// The reward text of reaching stored level `lvl`: item names joined by ";".
std::string GetNextReward(int lvl);

// Progress from level `lvl` towards the next: (exp − E(lvl)) / (E(lvl+1) − E(lvl)).
// Where two thresholds are equal, an experience exactly at them gives 0/0,
// which is not a number and so never counts as a full bar.
double LevelProgress(int exp, int lvl, const std::vector<int>& lvlForExp, bool eventBoard);

}  // namespace mc
