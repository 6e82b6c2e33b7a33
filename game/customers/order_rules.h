// The rules that turn the catalogue into orders: which items a customer may
// order at the player's level and location, what each costs, and the rank of
// an item among the orderable items of its chain.
#pragma once
#include <string>
#include <vector>

namespace mc {

class GameField;
class Tile;

struct OrderCandidate {
  Tile* item = nullptr;
  int price = 0;
};

// Orderable at player level `lvl` and location `loc`: marked for orders, and
// neither level nor location below the item's minimum.
bool Orderable(const Tile& t, int lvl, int loc);

// Whether the board's customers and shop deal in `chain` (every chain when
// the board names none).
bool BoardDealsIn(const GameField& gf, const std::string& chain);

// Every item a card may order, chain by chain in catalogue order; the k-th
// candidate of a chain costs k x `step`. Items named in `exclude` (what the
// card orders already) are no candidates and do not count.
std::vector<OrderCandidate> OrderCandidates(const GameField& gf, int lvl, int loc, int step,
                                            const std::vector<std::string>& exclude = {});

// The rank of `name` among the orderable items of its chain (counting the item
// itself when it is orderable); 0 when no chain holds it.
int OrderValue(const GameField& gf, const std::string& name, int lvl, int loc);

}  // namespace mc
