// Daily deal: stored form and generation.
#include "game/customers/daily_deal.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/text_util.h"
#include "game/board/game_field.h"
#include "game/board/tile.h"
#include "game/customers/order_rules.h"
#include "game/services/backend.h"

namespace mc {

// The counterpart of Parse: an item "x" with count 3, price 40 and code 2 becomes "x,3,40,2;".
// Names are written as they are, so a comma or semicolon inside one would break the fields.
std::string DailyDeal::Format(const std::vector<ShopItem>& items) {
  std::string out;
  for (const auto& i : items)
    out += i.name + "," + std::to_string(i.count) + "," + std::to_string(i.price) + "," +
           std::to_string(i.code) + ";";
  return out;
}

std::vector<ShopItem> DailyDeal::Parse(const std::string& text) {
  std::vector<ShopItem> out;
  for (const auto& entry : text::Split(text, ';')) {
    const auto f = text::Split(entry, ',');
    std::optional<int> count, price, code;
    if (f.size() == 4) {
      count = text::ParseInt(f[1]);
      price = text::ParseInt(f[2]);
      code = text::ParseInt(f[3]);
    }
    // The numbers stay unset unless there are exactly four fields, so this one test covers a wrong
    // field count, an unreadable number and an unknown code.
    if (!count || !price || !code || *code < 0 || *code > 2) {
      Log::Warn("Daily deal: offer \"" + entry + "\" is damaged; skipped");
      continue;
    }
    out.push_back({f[0], *count, *price, *code});
  }
  return out;
}

std::vector<std::string> DailyDeal::Candidates(GameField& field) {
  const int lvl = Backend::GetInt("Lvl", 0);
  const int loc = Backend::GetInt(field.boardPrefix + "Location", 0);
  std::vector<std::string> out;
  for (const auto& chain : field.sequence) {
    if (!BoardDealsIn(field, chain.name)) continue;
    for (std::size_t k = 0; k < 2 && k < chain.tiles.size(); ++k) {
      const Tile* t = chain.tiles[k].get();
      if (!t || lvl < t->minLvlForOrder || loc < t->minLocation || t->availableForOrder || t->disableSell)
        continue;
      if (text::Contains(t->script, "add")) continue;
      // Only the first place excludes generators; one in second place remains a candidate, and
      // Make then gives it the generator count and price.
      if (k == 0 && t->energy) continue;
      out.push_back(t->gameObject()->name);
    }
  }
  return out;
}

std::vector<ShopItem> DailyDeal::Make(GameField& field) {
  std::vector<std::string> candidates = Candidates(field);
  std::vector<ShopItem> offers;
  while (!candidates.empty() && static_cast<int>(offers.size()) < kMaxOffers) {
    const int i = Random::Range(0, static_cast<int>(candidates.size()));
    const std::string name = candidates[i];
    // Removing the drawn name is what prevents repeats, and it also ends the loop when there are
    // fewer candidates than kMaxOffers.
    candidates.erase(candidates.begin() + i);
    const MergeSequence* chain = field.FindSequenceFromTile(name);
    const Tile* item = field.FindTile(name);
    bool generator = item && item->energy;
    // One tile with energy marks the whole chain, so an item without energy of its own is still
    // sold on generator terms if a later tile of its chain has it.
    if (chain)
      for (const auto& t : chain->tiles) generator = generator || (t && t->energy);
    const int level = field.TileLvl(name);
    ShopItem offer;
    offer.name = name;
    offer.count = generator ? Backend::ShopEnergyItemCount : Backend::ShopItemCount;
    // The price grows with the item's level: at a unit price of 10, a level 2 item costs 20 per
    // purchase.
    offer.price = level * (generator ? Backend::ShopEnergyItemPrice : Backend::ShopItemPrice);
    offer.code = 2;
    offers.push_back(offer);
  }
  return offers;
}

}  // namespace mc
