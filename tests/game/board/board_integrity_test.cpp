// The board and its stored record agree at every moment: a flight keeps its
// target cell until it lands, whatever started it; a collectible is paid
// when it is tapped; a stored energy is read back within what the item
// allows.
#include <gtest/gtest.h>

#include "board_test_support.h"
#include "engine/core/text_util.h"

namespace mc::test {
namespace {

class BoardIntegrity : public BoardTest {
 protected:
  // The generator at 31 has one free neighbour, 24: every flight into 24
  // is a cell that its drops would take if the flight let go of it.
  void GeneratorBesideCell24() {
    StartEmptyBoard();
    Backend::SetInt("Energy", 50);
    Place("gen_1", 31);
    for (int i : {30, 32, 38}) Place("key_3", i);
  }
  // Uses the generator at 31 twice in a row, inside one frame.
  void UseGeneratorTwiceAtOnce() {
    field_->Tap(field_->Cell(31));
    field_->Tap(field_->Cell(31));
    field_->Tap(field_->Cell(31));
  }
  std::string RecordsAt(const std::string& board, int index) {
    const std::string head =
        std::to_string(index % GameField::fieldWidth) + "," + std::to_string(index / GameField::fieldWidth) + ",";
    std::string out;
    for (const auto& r : text::Split(board, ';'))
      if (r.rfind(head, 0) == 0) out += r + ";";
    return out;
  }
};

TEST_F(BoardIntegrity, EveryFlightIntoACellKeepsItTakenUntilItLands) {
  struct Case {
    const char* how;
    int from;           // the dragged item's cell
    int to;             // where it is released; -1: the storage button
    const char* blocker;  // what lies at `to` (empty: nothing)
    bool locked;
  };
  const Case cases[] = {
      {"moved into an empty cell", 10, 24, "", false},
      {"back home from a crate", 24, 23, "crate_1", false},
      {"back home from a locked item", 24, 25, "optic_1", true},
      {"back home from a full storage", 24, -1, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    FreshEngine();
    GeneratorBesideCell24();
    Place("shelf_1", c.from);
    if (*c.blocker) Place(c.blocker, c.to, c.locked);
    if (c.to < 0) Backend::SetString("Storage", "0,0,key_1,0,;0,0,key_1,0,;0,0,key_1,0,;0,0,key_1,0,;0,0,key_1,0,;");
    Settle();
    DragTo(CellPos(c.from), c.to < 0 ? core_.storageButton->position() : CellPos(c.to));
    ASSERT_TRUE(field_->Cell(24)->reserved()) << "shelf_1 is on its way into 24";
    UseGeneratorTwiceAtOnce();
    EXPECT_EQ(DoublyTakenCell(), -1);
    // What is stored while the flights are under way is what a restart shows.
    const std::string stored = Backend::GetString("Board", "");
    EXPECT_EQ(RecordsAt(stored, 24), "3,3,shelf_1,0,0,;");
    EXPECT_EQ(stored, field_->BoardText());
    Settle();
    EXPECT_EQ(DoublyTakenCell(), -1);
    EXPECT_EQ(NameAt(24), "shelf_1");
    EXPECT_EQ(field_->Cell(24)->gameObject()->childCount(), 1u);
    int drops = 0;
    for (int i = 0; i < GameField::kCells; ++i) drops += NameAt(i) == "item_1";
    EXPECT_EQ(drops, 2);
    const std::string before = field_->BoardText();
    EXPECT_EQ(Backend::GetString("Board", ""), before);
    StartEngine();
    StartBoard();
    Settle();
    EXPECT_EQ(field_->BoardText(), before);
  }
}

TEST_F(BoardIntegrity, ACollectibleIsPaidWhenTappedAndOnlyOnce) {
  struct Case {
    const char* item;
    const char* key;
    int paid;
  };
  const Case cases[] = {{"xp_2", "Exp", 4}, {"energy_2", "Energy", 4}, {"gem_1", "Gems", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    FreshEngine();
    StartEmptyBoard();
    Backend::SetInt(c.key, 10);
    Place(c.item, 20);
    Settle();
    field_->Tap(field_->Cell(20));
    field_->Tap(field_->Cell(20));
    // The game may end now, in the middle of the flight: store and board agree.
    EXPECT_EQ(Backend::GetInt(c.key, 0), 10 + c.paid);
    EXPECT_EQ(Backend::GetString("Board", ""), ";");
    Frames(10);
    EXPECT_TRUE(field_->TileAt(20) == nullptr);
    Settle();
    EXPECT_EQ(Backend::GetInt(c.key, 0), 10 + c.paid) << "paid once, not again on arrival";
    StartEngine();
    StartBoard();
    EXPECT_EQ(Backend::GetInt(c.key, 0), 10 + c.paid);
    EXPECT_EQ(NameAt(20), "");
  }
  // Unlimited energy is counted from the tap too.
  FreshEngine();
  StartEmptyBoard();
  Place("unlimenergy_2", 20);
  Settle();
  field_->Tap(field_->Cell(20));
  field_->Tap(field_->Cell(20));
  auto end = DateTime::ParseStamp(Backend::GetString("UnlimEnergy", ""));
  ASSERT_TRUE(end);
  EXPECT_NEAR(end->SecondsSince(ServerNow()), 3 * 60.0, 0.01);
}

TEST_F(BoardIntegrity, StoredEnergyIsReadWithinWhatTheItemAllows) {
  const std::string later = ServerNow().AddMinutes(1).ToStamp();
  struct Case {
    std::string record;
    int energy;           // expected currentEnergy
    int rechargeMinutes;  // expected minutes left (-1: no recharge)
    bool logged;
  };
  // gen_1: 10 drops, a 2-minute recharge (the generator defaults of level 1).
  const Case cases[] = {
      {"0,0,gen_1,0,4,", 4, -1, false},
      {"0,0,gen_1,0,-5,", 0, 2, true},           // empty: a full recharge starts
      {"0,0,gen_1,0,11,", 10, -1, true},
      {"0,0,gen_1,0,2147483647,", 10, -1, true},
      {"0,0,gen_1,0,-2147483648,", 0, 2, true},
      {"0,0,gen_1,0,0," + later, 0, 1, false},
      {"0,0,key_1,0,7,", 0, -1, true},           // no generator, no energy
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    FreshEngine();
    Log::ClearCaptured();
    Backend::SetString("Board", c.record + ";");
    StartBoard();
    Tile* t = field_->TileAt(0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->currentEnergy, c.energy);
    if (c.rechargeMinutes < 0) {
      EXPECT_EQ(t->rechargeEnd, "");
    } else {
      EXPECT_NEAR(t->RemainTime(), c.rechargeMinutes * 60.0, 1);
    }
    EXPECT_EQ(Log::Contains("Stored "), c.logged);
  }
}

}  // namespace
}  // namespace mc::test
