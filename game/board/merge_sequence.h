// A chain of item templates: level 1 first. Two equal items of level n merge
// into the template at level n + 1.
#pragma once
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace mc {

class Tile;

struct MergeSequence {
  std::string name;
  std::vector<Ref<Tile>> tiles;

  // True when any template of the chain is a generator (maxEnergy > 0).
  bool IsEnergy() const;
  // 1-based level of the template named `itemName`, 0 when the chain lacks it.
  int LevelOf(const std::string& itemName) const;
  int maxLvl() const { return static_cast<int>(tiles.size()); }
  // The template at 1-based `level`, none outside the chain.
  Tile* At(int level) const;
};

}  // namespace mc
