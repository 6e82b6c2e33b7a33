// The board record in the store: save, load, the starting boards, and the
// re-application of configuration.
#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "game/board/board_record.h"
#include "game/board/game_field.h"
#include "game/services/backend.h"

namespace mc {

void GameField::WriteBoardText(std::string& out) const {
  out.clear();
  // First every cell's item, then the text: finding an item follows a chain
  // of pointers (cell, object, children, components), and in a loop of its
  // own the chains of many cells are followed at once.
  struct Entry {
    const FieldCell* cell;
    const Tile* item;
  };
  thread_local std::vector<Entry> found;
  found.clear();
  for (const auto& ref : field) {
    const FieldCell* c = ref.get();
    if (!c) continue;
    // An item flying here (or dragged from here) is written as the cell's item.
    const Tile* t = c->tile();
    if (!t && c->reserved()) t = c->incoming.get();
    if (t) found.push_back({c, t});
  }
  for (const Entry& e : found) {
    const FieldCell* c = e.cell;
    const Tile* t = e.item;
    if (t->InBubble()) continue;
    AppendBoardRecord(out, c->x(), c->y(), t->gameObject()->name, t->locked, t->currentEnergy,
                      t->rechargeEnd);
  }
}

std::string GameField::BoardText() const {
  std::string out;
  out.reserve(field.size() * 32);
  WriteBoardText(out);
  return out;
}

void GameField::Save() {
  // Saves follow every change of the board: the text is built in a buffer
  // that keeps its size between saves.
  static std::string text;
  WriteBoardText(text);
  // An empty board is stored as ";" so that it reads back as empty, not as a
  // board to be set up anew.
  if (text.empty()) text.push_back(';');
  saveKey_.assign(boardPrefix);
  saveKey_ += "Board";
  Backend::SetString(saveKey_, text);
  Backend::Save(5);
}

void GameField::Load() {
  LoadBatch batch;
  bool stored = false;
  {
    // The batch ends with the placing, however that ends.
    struct Scope {
      LoadBatch*& slot;
      LoadBatch* outer;
      ~Scope() { slot = outer; }
    } scope{loadBatch_, loadBatch_};
    loadBatch_ = &batch;
    stored = PlaceStored();
  }
  if (batch.hints) UpdateHints(1);
  if (stored && !Backend::GetString(boardPrefix + "Customers", "").empty()) screen->RestoreCustomers();
}

bool GameField::PlaceStored() {
  // Read where the store keeps it. Placing items writes other keys only
  // ("Found" + name), which leave this text where it is; the copy is for a
  // store that cannot show its text in place.
  saveKey_.assign(boardPrefix);
  saveKey_ += "Board";
  const std::string* stored = Backend::FindString(saveKey_);
  if (!stored || stored->empty()) {
    LoadDefault();
    return false;
  }
  // Records end at ';'; empty ones (";;", a trailing ';') are passed over.
  const std::string_view text(*stored);
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != ';') continue;
    if (i > start) LoadRecord(text.substr(start, i - start));
    start = i + 1;
  }
  return true;
}

namespace {
// The record's fields as views, empty pieces dropped (as the text helpers'
// split does); a record has six fields, more are ignored.
struct Fields {
  std::string_view at[6];
  std::size_t n = 0;
  explicit Fields(std::string_view r) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= r.size() && n < 6; ++i) {
      if (i < r.size() && r[i] != ',') continue;
      if (i > start) at[n++] = r.substr(start, i - start);
      start = i + 1;
    }
  }
  std::size_t size() const { return n; }
  std::string_view operator[](std::size_t i) const { return at[i]; }
};

// Collectibles that pay at once ("xp", "coin" in the name) do not survive a reload.
bool PaysAtOnce(std::string_view name) {
  return name.find("xp") != std::string_view::npos || name.find("coin") != std::string_view::npos;
}
}  // namespace

void GameField::LoadRecord(std::string_view record) {
  const Fields f(record);
  auto skip = [&](const char* why) {
    Log::Warn("Board record \"" + std::string(record) + "\" skipped: " + why);
  };
  if (f.size() < 3) return skip("too few fields");
  auto x = text::ParseInt(f[0]);
  auto y = text::ParseInt(f[1]);
  if (!x || !y) return skip("column or row is not a number");
  FieldCell* cell = Cell(*x, *y);
  if (!cell) return skip("outside the board");
  if (!cell->IsFree()) return skip("the cell holds an item already");
  // One buffer for the names of a loading board's records.
  thread_local std::string name;
  name.assign(f[2]);
  Tile* tmpl = FindTile(name);
  if (!tmpl) return skip("no such item");
  if (PaysAtOnce(name)) return;
  const bool isLocked = f.size() > 3 && f[3] == "1";
  int energy = 0;
  if (f.size() > 4) {
    if (auto e = text::ParseInt(f[4])) {
      energy = *e;
    } else {
      Log::Warn("Board record \"" + std::string(record) + "\": energy is not a number, read as 0");
    }
  }
  Tile* t = Spawn(tmpl, cell, isLocked);
  if (!t) return;
  thread_local std::string end;
  end.assign(f.size() > 5 ? f[5] : std::string_view());
  t->RestoreStored(energy, end, true);
}

Tile* GameField::ChainTemplate(const std::string& chain, int level) {
  MergeSequence* s = FindSequence(chain);
  Tile* t = s ? s->At(level) : nullptr;
  if (!t) Log::Warn("Starting board: no level " + std::to_string(level) + " in chain " + chain);
  return t;
}

void GameField::LoadDefault() {
  const bool fair = boardConfig == "fair";
  const bool christmas = boardConfig == "christmas";
  auto open = [](int x, int y) {
    // The cross in the middle: one cell wide in rows 2 and 6, three in rows 3 to 5.
    if (y == 2 || y == 6) return x == 3;
    return y >= 3 && y <= 5 && x >= 2 && x <= 4;
  };
  for (int i = 0; i < kCells && i < static_cast<int>(field.size()); ++i) {
    FieldCell* cell = field[i].get();
    if (!cell) continue;
    const int x = cell->x(), y = cell->y();
    Tile* tmpl = nullptr;
    bool isLocked = false;
    if (x == 3 && y == 4) {
      tmpl = fair ? ChainTemplate("tent", 1)
                  : christmas ? ChainTemplate("christmashouse", 1) : ChainTemplate("bag", 5);
    } else if (x == 2 && y == 3) {
      if (!fair && !christmas) {
        tmpl = ChainTemplate("optic", 1);
        isLocked = true;
      }
    } else if (!open(x, y)) {
      tmpl = ChainTemplate("crate", 1);
    }
    if (tmpl) Spawn(tmpl, cell, isLocked);
  }
}

void GameField::ReinitTilesOnBoard() {
  for (auto& s : sequence)
    for (auto& t : s.tiles)
      if (t) t->Init(*this);
  for (auto& c : field) {
    if (!c) continue;
    Tile* t = c->tile();
    if (!t && c->reserved()) t = c->incoming.get();
    if (t) t->Init(*this);
  }
}

void GameField::DeleteBoardKeys(const std::string& prefix) {
  // Every key contains the empty text: that would wipe the whole game.
  if (prefix.empty()) {
    Log::Warn("DeleteBoardKeys: an empty prefix would delete every key; ignored");
    return;
  }
  Backend::DeleteKeys(prefix);
}

}  // namespace mc

namespace mc {

void GameField::ReloadFromStore() {
  // A dragged item is not in a cell; it goes with the rest.
  if (Tile* dragged = activeTile.get()) GameObject::DestroyImmediate(dragged->gameObject());
  for (auto& c : field)
    if (c)
      while (Tile* t = c->tile()) GameObject::DestroyImmediate(t->gameObject());
  selectedTile.reset();
  activeTile.reset();
  parentCell.reset();
  currentCell.reset();
  bubbleAd.reset();
  if (selection) selection->SetActive(false);
  UpdateInfo(nullptr);
  screen->ForgetCustomers();
  Load();
  SetUpdateOrders();
}

}  // namespace mc
