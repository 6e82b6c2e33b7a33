// Experience curve.
#include "game/customers/player_level.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "engine/core/log.h"
#include "engine/core/text_util.h"

namespace mc {
namespace {
int Clamp(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

// The square term uses integer division, so its fraction is dropped: level 3 begins at 15 + 0 - 4
// = 11, level 5 at 25 + 4 / 3 - 4 = 22. Levels 0 and below begin at 0.
std::int64_t BuiltInCurve(std::int64_t lvl) {
  if (lvl < 1) return 0;
  if (lvl == 1) return 1;
  if (lvl == 2) return 6;
  std::int64_t d = lvl - 3;
  return 5 * lvl + d * d / 3 - 4;
}
}  // namespace

int GetLvlExp(int lvl, const std::vector<int>& list, bool eventBoard) {
  const std::int64_t n = static_cast<std::int64_t>(list.size());
  if (n >= 3) {
    if (lvl >= 0 && lvl < n) return list[static_cast<std::size_t>(lvl)];
    if (lvl < 0) return list[0];
    std::int64_t last = list[n - 1], step = last - list[n - 2];
    return Clamp(last + (lvl - n) * step);
  }
  if (eventBoard) return Clamp(static_cast<std::int64_t>(lvl) * 5000);
  // Levels beyond a few thousand only come from a broken store; the square
  // term would overflow long before that.
  return Clamp(BuiltInCurve(std::min<std::int64_t>(lvl, 1'000'000)));
}

std::vector<int> ParseLvlForExp(const std::string& text) {
  std::vector<int> out;
  for (const auto& piece : text::Split(text, ',')) {
    auto v = text::ParseInt(piece);
    // A dropped entry moves the later ones down a level: "0,5,x,40" gives 0, 5, 40, so 40 becomes
    // the start of level 2.
    if (!v) {
      Log::Warn("LvlForExp: entry '" + piece + "' is not an integer, left out");
      continue;
    }
    out.push_back(*v);
  }
  return out;
}

std::string GetNextReward(int lvl) { return lvl == 1 ? "shelf_5" : "unlimenergy_1"; }

double LevelProgress(int exp, int lvl, const std::vector<int>& list, bool eventBoard) {
  // The thresholds are held as doubles, so the division keeps its fraction. On the built-in curve
  // level 2 runs from 6 to 11, and 8 experience gives 2 / 5 = 0.4. The result is not limited to
  // 0..1: experience past the next threshold gives more than 1.
  double from = GetLvlExp(lvl, list, eventBoard);
  double to = GetLvlExp(lvl + 1, list, eventBoard);
  return (exp - from) / (to - from);
}

}  // namespace mc
