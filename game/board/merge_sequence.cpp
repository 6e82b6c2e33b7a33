// Chains of item templates.
#include "game/board/merge_sequence.h"

#include "game/board/tile.h"

namespace mc {

// Searches a chain by position; a null entry is passed over but keeps its place.
bool MergeSequence::IsEnergy() const {
  for (const auto& t : tiles)
    if (t && t->maxEnergy > 0) return true;
  return false;
}

// With a null at index 1, the template at index 2 is still level 3. The 0 for a missing name is no
// valid level, so At returns null for it.
int MergeSequence::LevelOf(const std::string& itemName) const {
  for (std::size_t i = 0; i < tiles.size(); ++i)
    if (tiles[i] && tiles[i]->gameObject()->name == itemName) return static_cast<int>(i) + 1;
  return 0;
}

Tile* MergeSequence::At(int level) const {
  if (level < 1 || level > maxLvl()) return nullptr;
  return tiles[level - 1].get();
}

}  // namespace mc
