// Order candidates and item ranks.
#include "game/customers/order_rules.h"

#include <algorithm>

#include "game/board/game_field.h"
#include "game/board/tile.h"

namespace mc {

bool Orderable(const Tile& t, int lvl, int loc) {
  return t.availableForOrder && lvl >= t.minLvlForOrder && loc >= t.minLocation;
}

bool BoardDealsIn(const GameField& gf, const std::string& chain) {
  return gf.boardChains.empty() ||
         std::find(gf.boardChains.begin(), gf.boardChains.end(), chain) != gf.boardChains.end();
}

std::vector<OrderCandidate> OrderCandidates(const GameField& gf, int lvl, int loc, int step,
                                            const std::vector<std::string>& exclude) {
  std::vector<OrderCandidate> out;
  for (const auto& chain : gf.sequence) {
    if (!BoardDealsIn(gf, chain.name)) continue;
    // The price restarts at zero for each chain and grows only with accepted items. With step 10
    // and tiles a, b, c, d, where b is excluded and c is below its level, a costs 10 and d costs
    // 20.
    int running = 0;
    for (const auto& ref : chain.tiles) {
      Tile* t = ref.get();
      if (!t || !Orderable(*t, lvl, loc)) continue;
      const std::string& name = t->gameObject()->name;
      if (std::find(exclude.begin(), exclude.end(), name) != exclude.end()) continue;
      running += step;
      out.push_back({t, running});
    }
  }
  return out;
}

int OrderValue(const GameField& gf, const std::string& name, int lvl, int loc) {
  for (const auto& chain : gf.sequence) {
    int count = 0;
    for (const auto& ref : chain.tiles) {
      Tile* t = ref.get();
      if (!t) continue;
      // Counting comes before the name test, so an orderable item includes itself in its rank. The
      // third orderable item of a chain gets 3; an item that is not orderable gets the number of
      // orderable ones in front of it. The search stops at the first chain that holds the name.
      if (Orderable(*t, lvl, loc)) ++count;
      if (t->gameObject()->name == name) return count;
    }
  }
  return 0;
}

}  // namespace mc
