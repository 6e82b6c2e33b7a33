// Catalogue and board lookups. Catalogue lookups walk the chains in order and
// each chain's templates in order and return the first match; board lookups
// walk the cells in index order. Names compare exactly.
#include <algorithm>
#include <cstdint>

#include "engine/core/log.h"
#include "game/board/game_field.h"
#include "game/services/backend.h"

namespace mc {

// Answers questions about items by name and finds tiles and cells on the board. The questions
// about an item's chain, level, value or template go through Entry, which keeps a hash table from
// item name to template, chain index and level, checks each hit against the live catalogue and
// falls back to a walk when they disagree. Levels count from 1, and an unknown name yields null,
// 0, false or an empty string. Board searches skip empty cells, and several also skip items in
// bubbles.
MergeSequence* GameField::FindSequence(const std::string& name) {
  for (auto& s : sequence)
    if (s.name == name) return &s;
  return nullptr;
}

namespace {
// FNV-1a: item names are short, and this needs no call.
std::uint64_t NameHash(std::string_view name) {
  std::uint64_t h = 1469598103934665603ull;
  for (char c : name) {
    // The cast keeps bytes above 127 from being sign-extended, which would flip all the upper bits
    // of the hash.
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}
}  // namespace

// The result points into tileIndex_ or at slowEntry_, and a later lookup may overwrite either, so
// callers take what they need at once and do not keep the pointer.
const GameField::CatalogueEntry* GameField::Entry(const std::string& itemName) {
  // The index is rebuilt whenever the catalogue's size changed. It keeps the
  // first chain and place of each name, as a walk in catalogue order finds.
  // Placing a load's items changes no chain, so one look at the size serves
  // the whole load (unless the index was found out of date meanwhile).
  constexpr std::size_t kStale = static_cast<std::size_t>(-1);
  std::size_t count = 0;
  if (loadBatch_ && loadBatch_->catalogueSized && indexedTemplates_ != kStale) {
    count = indexedTemplates_;
  } else {
    for (auto& s : sequence) count += s.tiles.size();
    if (loadBatch_) loadBatch_->catalogueSized = true;
  }
  if (count != indexedTemplates_) {
    // A power of two lets size - 1 serve as a mask, and twice the count leaves at least half the
    // slots unused, so every probe ends. For 20 templates the size goes 16, 32, 64.
    std::size_t size = 16;
    while (size < count * 2) size *= 2;
    tileIndex_.assign(size, IndexSlot{});
    for (std::size_t c = 0; c < sequence.size(); ++c) {
      for (std::size_t i = 0; i < sequence[c].tiles.size(); ++i) {
        Tile* t = sequence[c].tiles[i].get();
        if (!t) continue;
        const std::string& name = t->gameObject()->name;
        const std::uint64_t h = NameHash(name);
        for (std::size_t at = h & (size - 1);; at = (at + 1) & (size - 1)) {
          IndexSlot& slot = tileIndex_[at];
          if (!slot.used) {
            slot = IndexSlot{true, h, name, CatalogueEntry{Ref<Tile>(t), c, static_cast<int>(i) + 1}};
            break;
          }
          if (slot.hash == h && slot.name == name) break;  // the first one stays
        }
      }
    }
    indexedTemplates_ = count;
  }
  const IndexSlot* found = nullptr;
  // A table that was never built has no slots, and size() - 1 would wrap round to a huge mask.
  if (!tileIndex_.empty()) {
    const std::size_t mask = tileIndex_.size() - 1;
    const std::uint64_t h = NameHash(itemName);
    // Stopping at the first unused slot is right because entries are never removed singly; the
    // table is only refilled as a whole.
    for (std::size_t at = h & mask; tileIndex_[at].used; at = (at + 1) & mask) {
      const IndexSlot& slot = tileIndex_[at];
      if (slot.hash == h && slot.name == itemName) {
        found = &slot;
        break;
      }
    }
  }
  if (found) {
    const CatalogueEntry& e = found->entry;
    Tile* t = e.tile.get();
    // An equal catalogue size does not show that a template was destroyed, renamed or moved, so
    // the hit must still match in name and place.
    if (t && t->gameObject()->name == itemName && e.chain < sequence.size() &&
        sequence[e.chain].At(e.level) == t)
      return &e;
  } else if (count == indexedTemplates_) {
    return nullptr;
  }
  // A template went, was renamed or moved: walk, and index again next time.
  indexedTemplates_ = kStale;
  for (std::size_t c = 0; c < sequence.size(); ++c) {
    const int level = sequence[c].LevelOf(itemName);
    if (level > 0) {
      slowEntry_ = CatalogueEntry{Ref<Tile>(sequence[c].At(level)), c, level};
      return &slowEntry_;
    }
  }
  return nullptr;
}

// The pointer leads into sequence itself and holds only while that list is not resized.
MergeSequence* GameField::FindSequenceFromTile(const std::string& itemName) {
  const CatalogueEntry* e = Entry(itemName);
  return e ? &sequence[e->chain] : nullptr;
}

Tile* GameField::FindTile(const std::string& itemName) {
  const CatalogueEntry* e = Entry(itemName);
  return e ? e->tile.get() : nullptr;
}

int GameField::TileLvl(const std::string& itemName) {
  const CatalogueEntry* e = Entry(itemName);
  return e ? e->level : 0;
}

// Counts the templates with energy from the start of the chain up to and including this item. If
// they begin at level 3, an item of level 4 gives 2.
int GameField::TileGeneratorLvl(const std::string& itemName) {
  const CatalogueEntry* e = Entry(itemName);
  if (!e) return 0;
  const MergeSequence& s = sequence[e->chain];
  int count = 0;
  for (int i = 0; i < e->level; ++i)
    if (s.tiles[i] && s.tiles[i]->energy) ++count;
  return count;
}

// The square of the level: level 3 is worth 9, an unknown name 0. EndDrag adds this as energy when
// one item is fed to another.
int GameField::TileValue(const std::string& itemName) {
  const int l = TileLvl(itemName);
  return l * l;
}

bool GameField::TileMaxLvl(const std::string& itemName) {
  const CatalogueEntry* e = Entry(itemName);
  return e && e->level == sequence[e->chain].maxLvl();
}

std::string GameField::TileSequenceName(const std::string& itemName) {
  MergeSequence* s = FindSequenceFromTile(itemName);
  return s ? s->name : std::string();
}

bool GameField::IsEnergyTile(const std::string& itemName) {
  MergeSequence* s = FindSequenceFromTile(itemName);
  return s && s->IsEnergy();
}

// The order of arguments matters during the tutorial: a is the item that stays put, and only its
// cell is checked, 23 in step 2 and 22 in steps 4 and 5. Passing the same tile twice is not ruled
// out; SearchHints skips that case itself.
bool GameField::SameType(Tile* a, Tile* b) {
  if (!a || !b || a->InBubble() || b->InBubble()) return false;
  if (a->gameObject()->name != b->gameObject()->name) return false;
  const int step = TutorialStep();
  if (step == -1) return true;
  FieldCell* cell = a->Cell();
  const int at = cell ? cell->index : -1;
  return (step == 2 && at == 23) || ((step == 4 || step == 5) && at == 22);
}

bool GameField::HasTileOnBoard(const std::string& itemName) {
  for (auto& c : field) {
    Tile* t = c ? c->tile() : nullptr;
    if (t && !t->InBubble() && t->gameObject()->name == itemName) return true;
  }
  return false;
}

Tile* GameField::FindAnyGeneratorOfType(const std::string& chain) {
  for (auto& c : field) {
    Tile* t = c ? c->tile() : nullptr;
    if (t && t->maxEnergy > 0 && TileSequenceName(t->gameObject()->name) == chain) return t;
  }
  // With none on the board, the first template in the chain that has a recharge time is returned,
  // so the result may be a tile that is in no cell.
  if (MergeSequence* s = FindSequence(chain))
    for (auto& t : s->tiles)
      if (t && t->rechargeTimer > 0) return t.get();
  return nullptr;
}

// Without any, only generators with a recharge time count and the first match ends the search.
// With any, a chain is listed once per matching container entry, so two such entries give its name
// twice.
std::vector<std::string> GameField::FindGenerator(const std::string& chain, bool any) {
  std::vector<std::string> out;
  for (auto& source : sequence) {
    for (auto& g : source.tiles) {
      if (!g || g->maxEnergy <= 0 || (g->rechargeTimer <= 0 && !any)) continue;
      for (auto& entry : g->container) {
        if (!entry || TileSequenceName(entry->gameObject()->name) != chain) continue;
        out.push_back(source.name);
        if (!any) return out;
      }
    }
  }
  // The result is never empty: one empty string stands for no generator, so callers can read the
  // first element.
  if (out.empty()) out.emplace_back();
  return out;
}

std::vector<Tile*> GameField::GetAllGenerators() {
  std::vector<Tile*> out;
  for (auto& c : field) {
    Tile* t = c ? c->tile() : nullptr;
    // A filled rechargeEnd is what selects a tile here; maxEnergy is not looked at.
    if (t && !t->InBubble() && !t->rechargeEnd.empty()) out.push_back(t);
  }
  return out;
}

void GameField::RemoveTileFromBoard(const std::string& itemName) {
  for (auto& c : field) {
    Tile* t = c ? c->tile() : nullptr;
    if (t && !t->InBubble() && t->gameObject()->name == itemName) DestroyTile(t);
  }
  UpdateCustomers();
  SetUpdateOrders();
  UpdateInfo(nullptr);
  // Whoever took the items has stored them already.
  Save();
}

FieldCell* GameField::Cell(int x, int y) const {
  // Both coordinates are checked before they are combined, as a bad x could still give a valid
  // index: with a width of 7, x = -1 and y = 1 would land on cell 6. BreakCrate relies on the null
  // at the board's edges.
  if (x < 0 || x >= fieldWidth || y < 0 || y >= fieldHeight) return nullptr;
  return Cell(x + fieldWidth * y);
}

FieldCell* GameField::Cell(int index) const {
  if (index < 0 || index >= static_cast<int>(field.size())) return nullptr;
  return field[index].get();
}

FieldCell* GameField::CellOf(const Tile* item) const { return item ? item->Cell() : nullptr; }

Tile* GameField::TileAt(int index) const {
  FieldCell* c = Cell(index);
  return c ? c->tile() : nullptr;
}

// Keeps the entries whose level and location needs are met, measured by the stored Lvl and
// Location or by this board's own values. Repeated entries stay repeated, so they weigh more in a
// random pick such as BreakCrate's, and the result may be empty.
std::vector<Tile*> GameField::Candidates(const std::vector<Ref<Tile>>& list, bool mainBoardKeys,
                                         bool skipGenerators) {
  const int lvl = mainBoardKeys ? Backend::GetInt("Lvl", 0) : BoardLvl();
  const int location = mainBoardKeys ? Backend::GetInt("Location", 0) : BoardLocation();
  std::vector<Tile*> out;
  for (auto& r : list) {
    Tile* t = r.get();
    if (!t || t->minLvlForOrder > lvl || t->minLocation > location) continue;
    if (skipGenerators && IsEnergyTile(t->gameObject()->name)) continue;
    out.push_back(t);
  }
  return out;
}

}  // namespace mc
