// Where the board deliberately does better than the letter of its rules:
// saving a generator's use after it is spent, reservations that cannot be
// doubled or leak, the stored empty board, the update-orders flag after every
// change, recharges that end without their shade, a recharge time of 0,
// references that read none once their item is gone, and stored values that
// do not parse.
#include <gtest/gtest.h>

#include <cmath>

#include "board_test_support.h"
#include "engine/core/text_util.h"
#include "game/board/bubble_ads.h"

namespace mc::test {
namespace {

class BoardMends : public BoardTest {
 protected:
  std::string RecordOf(const std::string& board, int x, int y) {
    const std::string head = std::to_string(x) + "," + std::to_string(y) + ",";
    for (const auto& r : text::Split(board, ';'))
      if (r.rfind(head, 0) == 0) return r;
    return {};
  }
};

TEST_F(BoardMends, AGeneratorsUseIsStoredAfterItsEnergyAndRechargeChanged) {
  StartEmptyBoard();
  Backend::SetInt("Energy", 10);
  Config("gen_1_energy", "2");
  Tile* gen = Place("gen_1", 24);
  field_->Tap(field_->Cell(24));  // select
  field_->Tap(field_->Cell(24));  // use: no frame runs in between
  EXPECT_EQ(RecordOf(Backend::GetString("Board", ""), 3, 3), "3,3,gen_1,0,1,");
  field_->Tap(field_->Cell(24));  // the last drop starts the recharge
  const std::string stored = Backend::GetString("Board", "");
  EXPECT_EQ(RecordOf(stored, 3, 3), "3,3,gen_1,0,0," + gen->rechargeEnd);
  EXPECT_FALSE(gen->rechargeEnd.empty());
  // A restart right now neither refills the generator nor forgets the wait.
  StartEngine(ServerNow().AddSeconds(10));
  StartBoard();
  Tile* again = field_->TileAt(24);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->currentEnergy, 0);
  EXPECT_NEAR(again->RemainTime(), 2 * 60 - 10, 0.5);
}

TEST_F(BoardMends, ACellBeingFlownIntoIsTakenForEveryPlacementAndDrop) {
  StartEmptyBoard();
  Backend::SetInt("Energy", 10);
  Place("gen_1", 24);
  Place("item_1", 40);
  Settle();
  field_->Tap(field_->Cell(24));
  field_->Tap(field_->Cell(24));  // item_1 flies into 17
  FieldCell* target = field_->Cell(17);
  ASSERT_TRUE(target->reserved());
  // A second drop goes elsewhere, and so does a placement at that cell.
  field_->Tap(field_->Cell(24));
  EXPECT_TRUE(field_->Cell(23)->reserved());
  Tile* placed = field_->Spawn(3, 2, "key_1");
  ASSERT_NE(placed, nullptr);
  EXPECT_NE(placed->Cell(), target);
  EXPECT_EQ(field_->Spawn(field_->FindTile("key_1"), target, false), nullptr);
  // A drag released over it returns home.
  Pointer(CellPos(40), true);
  Step();
  for (int i = 1; i <= 10; ++i) {
    Pointer(CellPos(40) + (CellPos(17) - CellPos(40)) * (i / 10.0f), true);
    engine_->Step(0.001);  // the flight is still under way
  }
  Pointer(CellPos(17), false);
  engine_->Step(0.001);
  Settle();
  EXPECT_EQ(NameAt(40), "item_1");
  EXPECT_EQ(NameAt(17), "item_1");
  EXPECT_EQ(field_->Cell(17)->gameObject()->childCount(), 1u);
  // The cell keeps its name; the reservation is gone once the item landed.
  EXPECT_EQ(field_->Cell(17)->gameObject()->name, "17");
  EXPECT_FALSE(field_->Cell(17)->reserved());
}

TEST_F(BoardMends, AReservationEndsWhenTheFlyingItemIsDestroyed) {
  StartEmptyBoard();
  Backend::SetInt("Energy", 10);
  Place("gen_1", 24);
  Settle();
  field_->Tap(field_->Cell(24));
  field_->Tap(field_->Cell(24));
  FieldCell* target = field_->Cell(17);
  Tile* flying = target->incoming.get();
  ASSERT_NE(flying, nullptr);
  GameObject::Destroy(flying->gameObject());
  Step();
  EXPECT_FALSE(target->reserved());
  EXPECT_EQ(field_->Spawn(3, 2, "key_1")->Cell(), target);
}

TEST_F(BoardMends, TheEmptyBoardIsKeptEmptyAcrossARestart) {
  StartEngine();
  StartBoard("main", true);  // the starting board
  for (int i = 0; i < GameField::kCells; ++i)
    if (Tile* t = field_->TileAt(i)) field_->DestroyTile(t);
  field_->Save();
  EXPECT_EQ(Backend::GetString("Board", ""), ";");
  StartEngine();
  StartBoard("main", true);
  for (int i = 0; i < GameField::kCells; ++i) EXPECT_EQ(NameAt(i), "") << i;
}

TEST_F(BoardMends, EveryChangeOfTheBoardsItemsRaisesTheUpdateOrdersFlag) {
  StartEmptyBoard();
  Backend::SetInt("Energy", 50);
  Place("gen_1", 24);
  Place("safe_1", 0);
  Place("key_1", 1);
  Place("xp_1", 2);
  Place("item_1", 3);
  Settle();
  struct Case { const char* what; std::function<void()> act; };
  const Case cases[] = {
      {"generator drop", [&] { field_->Tap(field_->Cell(24)); field_->Tap(field_->Cell(24)); }},
      {"nearest free cell", [&] { field_->Spawn(Vec3{}, field_->FindTile("key_2"), false, 100, 1); }},
      {"at a cell", [&] { field_->Spawn(6, 8, "key_3"); }},
      {"feeding", [&] {
         field_->Drag(field_->Cell(1));
         field_->Enter(field_->Cell(0));
         field_->EndDrag();
       }},
      {"an item leaves", [&] { field_->Tap(field_->Cell(2)); field_->Tap(field_->Cell(2)); }},
      {"storage", [&] {
         Pointer(core_.storageButton->position(), true);
         Step();
         field_->updateOrders = false;
         field_->Drag(field_->Cell(3));
         field_->EndDrag();
       }},
      {"removed", [&] { field_->RemoveTileFromBoard("key_2"); }},
  };
  for (const auto& c : cases) {
    field_->selectedTile.reset();
    field_->updateOrders = false;
    c.act();
    EXPECT_TRUE(field_->updateOrders) << c.what;
    Settle();
    Pointer({0, 0, 0}, false);
    Step();
  }
  EXPECT_EQ(NameAt(3), "");
  EXPECT_NE(Backend::GetString("Storage", ""), "");
}

TEST_F(BoardMends, FinishingARechargeWorksWithoutItsShade) {
  StartEngine();
  Config("gen_1_isenergy", "false");  // configuration made it no generator: no shade is laid
  Backend::SetString("Board", "0,0,gen_1,0,0," + ServerNow().AddMinutes(5).ToStamp() + ";");
  StartBoard();
  Tile* g = field_->TileAt(0);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->darkImage.get(), nullptr);
  EXPECT_FALSE(g->rechargeEnd.empty());
  g->EndRecharge();  // what paying gems for the recharge does
  EXPECT_EQ(g->rechargeEnd, "");
  EXPECT_EQ(g->currentEnergy, g->maxEnergy);
  // And the clock ends one without a shade by itself.
  g->currentEnergy = 0;
  g->rechargeEnd = ServerNow().AddSeconds(5).ToStamp();
  SetTime(ServerNow().AddSeconds(6));
  Step();
  EXPECT_EQ(g->rechargeEnd, "");
  EXPECT_EQ(g->currentEnergy, g->maxEnergy);
}

TEST_F(BoardMends, ARechargeTimeOfZeroNeverDividesByZero) {
  StartEmptyBoard();
  Tile* g = Place("gen_1", 0);
  ASSERT_TRUE(g->timerIcon);
  g->currentEnergy = 0;
  g->rechargeEnd = ServerNow().AddSeconds(30).ToStamp();
  g->StartRecharge();
  Config("gen_1_timer", "0");
  field_->ReinitTilesOnBoard();
  EXPECT_EQ(g->rechargeTimer, 0);
  Step();
  Image* fill = g->timerIcon->FindChild("icon1")->GetComponent<Image>();
  EXPECT_TRUE(std::isfinite(fill->fillAmount));
  EXPECT_GE(fill->fillAmount, 0.0f);
  EXPECT_LE(fill->fillAmount, 1.0f);
  EXPECT_NEAR(g->RemainTime(), 30, 0.5);
}

TEST_F(BoardMends, ReferencesReadNoneOnceTheirItemIsGone) {
  StartEmptyBoard();
  Tile* a = Place("optic_1", 10);
  Tile* b = Place("optic_1", 11);
  Tile* c = Place("key_1", 20);
  Settle();
  field_->hintTiles = TilePair{Ref<Tile>(a), Ref<Tile>(b)};
  field_->selectedTile = a;
  field_->infoTile = a;
  // Merged: the hint pair, the selection of the target and the panel's item go.
  field_->Drag(field_->Cell(11));
  field_->Enter(field_->Cell(10));
  field_->currentCell = field_->Cell(10);
  field_->EndDrag();
  EXPECT_FALSE(field_->hintTiles.has_value());
  EXPECT_NE(field_->selectedTile.get(), a);
  EXPECT_EQ(field_->selectedTile.get(), field_->TileAt(10));  // the merge result
  EXPECT_FALSE(field_->activeTile);
  // Removed from the board in the same frame.
  field_->selectedTile = c;
  field_->infoTile = c;
  field_->RemoveTileFromBoard("key_1");
  EXPECT_FALSE(field_->selectedTile);
  EXPECT_FALSE(field_->infoTile);
  Settle();
}

TEST_F(BoardMends, ABubbleThatExpiresWhileDraggedBurstsAfterTheDrop) {
  StartEmptyBoard();
  core_.root->AddComponent<BubbleAds>();
  Tile* t = Place("optic_2", 10);
  t->bubble = GameObject::Create("bubble", t->gameObject());
  field_->bubbleAd = t;
  field_->bubbleAdDelay = -50;
  Ref<Tile> ref(t);
  Settle();
  Pointer(CellPos(10), true);
  Step();
  Pointer(CellPos(10) + Vec3{40, 0, 0}, true);
  Step();
  ASSERT_EQ(field_->activeTile.get(), t);
  for (int i = 0; i < 150; ++i) Step(0.1);  // fifteen seconds in the finger
  EXPECT_LT(field_->bubbleAdDelay, -60);
  ASSERT_TRUE(ref) << "never burst out of the finger";
  EXPECT_EQ(field_->activeTile.get(), t);
  DragTo(CellPos(10) + Vec3{40, 0, 0}, CellPos(30));
  Settle();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(field_->bubbleAd);
  EXPECT_FALSE(field_->activeTile);
  EXPECT_EQ(NameAt(30), "");
  EXPECT_EQ(NameAt(10), "");
}

TEST_F(BoardMends, StoredValuesThatDoNotParseAreMissingAndNothingLeavesTheGrid) {
  StartEmptyBoard();
  // A placement outside the grid falls back to a free cell.
  for (auto [x, y] : {std::pair{9, 0}, std::pair{-1, 3}, std::pair{3, 9}, std::pair{3, -40}}) {
    Tile* t = field_->Spawn(x, y, "key_1");
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->Cell(), nullptr);
  }
  EXPECT_EQ(field_->Cell(7, 0), nullptr);
  EXPECT_EQ(field_->Cell(-1), nullptr);
  EXPECT_EQ(field_->Cell(63), nullptr);
  // An unreadable unlimited-energy end counts from now.
  Backend::SetString("UnlimEnergy", "soon");
  Place("unlimenergy_2", 40);
  Settle();
  field_->Tap(field_->Cell(40));
  field_->Tap(field_->Cell(40));
  Settle();
  auto end = DateTime::ParseStamp(Backend::GetString("UnlimEnergy", ""));
  ASSERT_TRUE(end);
  EXPECT_NEAR(end->SecondsSince(ServerNow()), 3 * 60.0, 0.01);
  EXPECT_TRUE(Log::Contains("UnlimEnergy"));
  // A recharge end that someone wrote unreadable restarts the wait, no refill.
  Tile* g = Place("gen_1", 50);
  g->currentEnergy = 0;
  g->rechargeEnd = "12:30";
  Step();
  EXPECT_EQ(g->currentEnergy, 0);
  auto restarted = DateTime::ParseStamp(g->rechargeEnd);
  ASSERT_TRUE(restarted);
  EXPECT_NEAR(restarted->SecondsSince(ServerNow()), g->rechargeTimer * 60.0, 1);
}

}  // namespace
}  // namespace mc::test
