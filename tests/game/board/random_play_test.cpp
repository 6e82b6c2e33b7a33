// Seeded random play through the pointer and the board's operations: taps,
// uses (also several inside one frame), drags onto empty cells, equal items,
// crates, locked items and the storage button, frames of every length, game
// time passing and restarts at any moment, flights under way included.
// After every action no cell stands for two items; at every restart the
// board that comes back is the board that was there. A failure names the
// seed and the action, so it replays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <sstream>

#include "board_test_support.h"
#include "engine/core/text_util.h"

namespace mc::test {
namespace {

// Three seeds of 1500 actions; a longer soak takes its figures from the
// environment: MC_RANDOM_PLAY_SEEDS (seeds 1 to N, or "a-b") and
// MC_RANDOM_PLAY_ACTIONS (actions per seed).
std::vector<int> Seeds() {
  const char* e = std::getenv("MC_RANDOM_PLAY_SEEDS");
  int first = 1, last = 3;
  if (e && *e) {
    const std::string s = e;
    const auto dash = s.find('-');
    first = dash == std::string::npos ? 1 : std::atoi(s.substr(0, dash).c_str());
    last = std::atoi(dash == std::string::npos ? s.c_str() : s.substr(dash + 1).c_str());
  }
  std::vector<int> out;
  for (int i = first; i <= last; ++i) out.push_back(i);
  return out;
}
int ActionsPerSeed() {
  const char* e = std::getenv("MC_RANDOM_PLAY_ACTIONS");
  return e && std::atoi(e) > 0 ? std::atoi(e) : 1500;
}

class RandomPlay : public BoardTest {
 protected:
  std::mt19937 rng_;
  DateTime now_ = ServerNow();
  std::vector<std::string> log_;
  int restarts_ = 0;

  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool Chance(int percent) { return Pick(0, 99) < percent; }
  int AnyCell() { return Pick(0, GameField::kCells - 1); }

  void Begin() {
    StartEmptyBoard();
    Backend::SetInt("Energy", 1000000);
    Backend::SetInt("Lvl", 2);  // bubbles may be made
    field_->disableCardFromBubble = true;
    const char* start[] = {"gen_1", "gen_2", "det_1", "safe_1", "bag_5", "shelf_5", "crate_1",
                           "crate_2", "optic_1", "optic_1", "item_1", "item_1", "key_1", "key_1",
                           "xp_1", "energy_1", "gem_1", "unlimenergy_1", "shelf_1", "shelf_1"};
    for (const char* name : start) {
      const int cell = AnyCell();
      if (field_->Cell(cell)->IsFree()) Place(name, cell, std::string(name) == "optic_1" && Chance(50));
    }
    field_->Save();  // placed as a stored board would bring them
    Settle();
  }

  // The board as a restart must bring it back: BoardText's records without
  // the collectibles a reload drops, each energy within what the item holds
  // once its configuration is applied again.
  std::vector<std::string> Canonical() {
    std::vector<std::string> out;
    for (const auto& r : text::Split(field_->BoardText(), ';')) {
      auto f = text::Split(r, ',');
      if (f.size() < 5 || text::Contains(f[2], "xp") || text::Contains(f[2], "coin")) continue;
      const int index = std::stoi(f[0]) + GameField::fieldWidth * std::stoi(f[1]);
      const Tile* t = field_->TileAt(index);
      if (!t) t = field_->Cell(index)->incoming.get();
      int energy = std::stoi(f[4]);
      if (t) energy = std::min(energy, t->maxEnergy);
      out.push_back(f[0] + "," + f[1] + "," + f[2] + "," + f[3] + "," + std::to_string(energy) +
                    "," + (f.size() > 5 ? f[5] : ""));
    }
    return out;
  }

  std::string History() const {
    std::string out = "\nlast actions:";
    for (std::size_t i = log_.size() > 8 ? log_.size() - 8 : 0; i < log_.size(); ++i)
      out += "\n  " + log_[i];
    return out;
  }

  void Check(const std::string& where) {
    const int doubled = DoublyTakenCell();
    ASSERT_EQ(doubled, -1) << where << ": cell " << doubled << " stands for two items" << History();
    // The record names every cell once at most.
    std::vector<std::string> cells;
    for (const auto& r : text::Split(field_->BoardText(), ';')) {
      auto f = text::Split(r, ',');
      cells.push_back(f[0] + "," + f[1]);
    }
    std::sort(cells.begin(), cells.end());
    ASSERT_EQ(std::adjacent_find(cells.begin(), cells.end()), cells.end()) << where;
  }

  void Restart(const std::string& where) {
    const std::vector<std::string> before = Canonical();
    ++restarts_;
    StartEngine(now_);
    StartBoard();
    Step();
    field_->disableCardFromBubble = true;
    ASSERT_EQ(Canonical(), before) << where << ": the restart brought back another board"
                                   << History();
  }

  // A path of the pointer from one place to another, released at the end.
  void DragPointer(Vec3 from, Vec3 to, double dt) {
    Pointer(from, true);
    engine_->Step(dt);
    const int steps = std::max(2, static_cast<int>(Vec3::Distance(from, to) / 30));
    for (int i = 1; i <= steps; ++i) {
      Pointer(from + (to - from) * (static_cast<float>(i) / steps), true);
      engine_->Step(dt);
    }
    Pointer(to, false);
    engine_->Step(dt);
  }

  // A pair of equal items that merge, or -1.
  std::pair<int, int> MergePair() {
    std::vector<std::pair<int, int>> pairs;
    for (int a = 0; a < GameField::kCells; ++a)
      for (int b = 0; b < GameField::kCells; ++b) {
        Tile* ta = field_->TileAt(a);
        Tile* tb = field_->TileAt(b);
        if (a != b && ta && tb && !ta->locked && !ta->disableDrag && field_->SameType(tb, ta) &&
            !field_->TileMaxLvl(tb->gameObject()->name))
          pairs.emplace_back(a, b);
      }
    if (pairs.empty()) return {-1, -1};
    return pairs[static_cast<std::size_t>(Pick(0, static_cast<int>(pairs.size()) - 1))];
  }

  int FreeCells() {
    int n = 0;
    for (int i = 0; i < GameField::kCells; ++i) n += field_->Cell(i)->IsFree();
    return n;
  }

  int AnyGenerator() {
    std::vector<int> gens;
    for (int i = 0; i < GameField::kCells; ++i)
      if (Tile* t = field_->TileAt(i); t && t->energy) gens.push_back(i);
    return gens.empty() ? -1 : gens[static_cast<std::size_t>(Pick(0, static_cast<int>(gens.size()) - 1))];
  }

  std::string Act() {
    const double dt = Chance(70) ? 1.0 / 60 : Pick(1, 40) / 1000.0;
    const int kind = Pick(0, 99);
    std::ostringstream what;
    if (kind < 15) {
      const int c = AnyCell();
      what << "tap " << c;
      TapCell(c);
    } else if (kind < 30) {
      const int c = Chance(60) && AnyGenerator() >= 0 ? AnyGenerator() : AnyCell();
      const int times = Pick(1, 3);
      what << "use " << c << " x" << times << " in one frame";
      field_->Tap(field_->Cell(c));
      for (int i = 0; i < times; ++i) field_->Tap(field_->Cell(c));
    } else if (kind < 55) {
      const int a = AnyCell(), b = AnyCell();
      what << "drag " << a << " -> " << b << " dt " << dt;
      DragPointer(CellPos(a), CellPos(b), dt);
    } else if (kind < 65) {
      auto [a, b] = MergePair();
      if (a < 0) return "no merge pair";
      what << "merge " << a << " -> " << b;
      DragPointer(CellPos(a), CellPos(b), dt);
    } else if (kind < 72) {
      // The fault found by play: a drop while a moved item is still flying.
      const int a = AnyCell(), b = AnyCell(), g = AnyGenerator();
      what << "drag " << a << " -> " << b << " then use " << g << " twice at once";
      DragPointer(CellPos(a), CellPos(b), dt);
      if (g >= 0) {
        field_->Tap(field_->Cell(g));
        field_->Tap(field_->Cell(g));
        field_->Tap(field_->Cell(g));
      }
    } else if (kind < 76) {
      const int a = AnyCell();
      what << "drag " << a << " onto the storage button";
      DragPointer(CellPos(a), core_.storageButton->position(), dt);
    } else if (kind < 90) {
      const int n = Pick(1, 20);
      what << n << " frames of " << dt;
      for (int i = 0; i < n; ++i) engine_->Step(dt);
    } else if (kind < 94) {
      const int minutes = Pick(1, 30);
      what << minutes << " minutes pass";
      now_ = now_.AddMinutes(minutes);
      SetTime(now_);
      Step();
    } else if (kind < 97 && FreeCells() < 10) {
      Tile* t = field_->TileAt(AnyCell());
      if (!t || t->energy) return "nothing removed";
      what << "remove every " << t->gameObject()->name;
      field_->RemoveTileFromBoard(t->gameObject()->name);
      Step();
    } else {
      what << "restart";
      Restart(what.str());
    }
    return what.str();
  }
};

TEST_F(RandomPlay, NoCellEverHoldsTwoItemsAndARestartBringsBackTheSameBoard) {
  int actions = 0;
  const int perSeed = ActionsPerSeed();
  for (int seed : Seeds()) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    rng_.seed(static_cast<unsigned>(seed));
    log_.clear();
    Random::Seed(static_cast<std::uint64_t>(seed));
    now_ = ServerNow();
    FreshEngine();
    Begin();
    for (int i = 0; i < perSeed; ++i) {
      const std::string what = Act();
      log_.push_back(what);
      ++actions;
      Check("seed " + std::to_string(seed) + " action " + std::to_string(i) + " (" + what + ")");
      if (HasFatalFailure()) return;
    }
    Restart("seed " + std::to_string(seed) + " at the end");
    if (HasFatalFailure()) return;
  }
  RecordProperty("actions", actions);
  RecordProperty("restarts", restarts_);
}

}  // namespace
}  // namespace mc::test
