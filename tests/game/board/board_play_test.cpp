// Playing the board through the pointer: taps, drags, drops and merges on the
// headless engine, the way a player's finger does them.
#include <gtest/gtest.h>

#include "board_test_support.h"
#include "game/board/field_button.h"
#include "game/board/floating_message.h"

namespace mc::test {
namespace {

class BoardPlay : public BoardTest {};

int CountMessages(GameField* f, const std::string& key) {
  int n = 0;
  for (auto& c : f->gameObject()->children())
    if (auto* m = c->GetComponent<FloatingMessage>(); m && m->key == key && c->activeSelf()) ++n;
  return n;
}

TEST_F(BoardPlay, PressThenReleaseIsATapAndAMoveOverTenPixelsIsADrag) {
  StartEmptyBoard();
  Place("optic_1", 10);
  Pointer(CellPos(10), true);
  Step();
  auto* button = field_->Cell(10)->gameObject()->GetComponent<FieldButton>();
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->touch);
  EXPECT_EQ(field_->infoTile.get(), field_->TileAt(10));  // the press shows the item
  Pointer(CellPos(10) + Vec3{10, 0, 0}, true);  // exactly 10 pixels: still a press
  Step();
  EXPECT_TRUE(button->touch);
  EXPECT_FALSE(field_->activeTile);
  Pointer(CellPos(10), false);
  Step();
  EXPECT_EQ(field_->selectedTile.get(), field_->TileAt(10));  // a tap selects

  Pointer(CellPos(10), true);
  Step();
  Pointer(CellPos(10) + Vec3{11, 0, 0}, true);
  Step();
  EXPECT_TRUE(button->drag);
  ASSERT_TRUE(field_->activeTile);
  EXPECT_FALSE(field_->selectedTile);  // a drag clears the selection
  // The dragged item follows the pointer of the previous frame.
  Pointer(CellPos(10) + Vec3{60, 40, 0}, true);
  Step();
  Step();
  const Vec3 want = CellPos(10) + Vec3{60, 40, 0};
  EXPECT_EQ(field_->activeTile->gameObject()->position(), want);
  Pointer(CellPos(10) + Vec3{60, 40, 0}, false);
  Step();
  EXPECT_FALSE(field_->activeTile);
  Settle();
  EXPECT_EQ(NameAt(10), "optic_1");  // released over its own cell: back home
}

TEST_F(BoardPlay, GeneratorTapSpendsEnergyAndDropsIntoTheNearestFreeCellLowerIndexFirst) {
  StartEmptyBoard();
  Backend::SetInt("Energy", 10);
  Tile* gen = Place("gen_1", 24);  // (3, 3): 17, 23, 25 and 31 are equally near
  Settle();
  const int full = gen->currentEnergy;
  ASSERT_GT(full, 1);
  TapCell(24);  // selects
  EXPECT_EQ(Backend::GetInt("Energy", 0), 10);
  TapCell(24);  // uses
  EXPECT_EQ(Backend::GetInt("Energy", 0), 9);
  EXPECT_EQ(gen->currentEnergy, full - 1);
  EXPECT_TRUE(field_->Cell(17)->reserved());  // flying there
  EXPECT_EQ(NameAt(17), "");
  Settle();
  EXPECT_EQ(NameAt(17), "item_1");
  EXPECT_FALSE(field_->Cell(17)->reserved());
  TapCell(24);
  Settle();
  EXPECT_EQ(NameAt(23), "item_1");  // the next of the equally near cells
  EXPECT_EQ(Backend::GetInt("Energy", 0), 8);
  EXPECT_EQ(vibration().peeks, 0) << "the first start switches vibration off";
}

TEST_F(BoardPlay, MergeOpensTheFourOrthogonalCratesAndNotTheDiagonalOnes) {
  StartEmptyBoard();
  Place("optic_1", 24);
  for (int c : {23, 25, 17, 31, 16, 18, 30, 32}) Place("crate_1", c);
  Place("optic_1", 40);
  Settle();
  DragCells(40, 24);
  Settle();
  EXPECT_EQ(NameAt(24), "optic_2");
  EXPECT_FALSE(field_->TileAt(24)->locked);  // the result of a merge is never locked
  for (int c : {23, 25, 17, 31}) EXPECT_EQ(NameAt(c), "key_1") << c;
  for (int c : {16, 18, 30, 32}) EXPECT_EQ(NameAt(c), "crate_1") << c;
  EXPECT_EQ(NameAt(40), "");
  EXPECT_EQ(Backend::GetInt("item_lvl_optic_2", 0), 1);
  EXPECT_EQ(field_->selectedTile.get(), field_->TileAt(24));
  EXPECT_TRUE(field_->updateOrders || Backend::GetString("Board", "").find("optic_2") != std::string::npos);
}

TEST_F(BoardPlay, CratesAtTheEdgeAndLockedContainersOpenAsTheirRulesSay) {
  StartEmptyBoard();
  Place("optic_1", 0);  // top-left corner: only right and below exist
  Place("crate_2", 1);
  Place("crate_2", 7);
  Place("optic_1", 20);
  Settle();
  DragCells(20, 0);
  Settle();
  EXPECT_EQ(NameAt(0), "optic_2");
  for (int c : {1, 7}) {
    EXPECT_EQ(NameAt(c), "key_1");
    EXPECT_TRUE(field_->TileAt(c)->locked) << "crate_2 gives its content locked";
  }
}

TEST_F(BoardPlay, MaxLevelItemsSwapInsteadOfMerging) {
  StartEmptyBoard();
  Tile* a = Place("item_3", 10);
  Tile* b = Place("item_3", 12);
  Settle();
  Ref<Tile> ra(a), rb(b);
  DragCells(10, 12);
  Settle();
  EXPECT_EQ(field_->TileAt(12), ra.get());
  EXPECT_EQ(field_->TileAt(10), rb.get());
  EXPECT_EQ(field_->infoTile.get(), ra.get());  // the dragged item is shown after a swap
}

TEST_F(BoardPlay, ALockedTargetIsFreedByAMergeButRefusesOtherDrops) {
  StartEmptyBoard();
  Place("optic_1", 5, true);
  Place("item_1", 6);
  Place("optic_1", 8);
  Settle();
  DragCells(6, 5);  // another name onto a locked item: back home
  Settle();
  EXPECT_EQ(NameAt(6), "item_1");
  EXPECT_TRUE(field_->TileAt(5)->locked);
  DragCells(8, 5);
  Settle();
  EXPECT_EQ(NameAt(5), "optic_2");
  EXPECT_FALSE(field_->TileAt(5)->locked);
  EXPECT_EQ(field_->TileAt(5)->bag.get(), nullptr);  // no lock overlay
  field_->Save();
  EXPECT_EQ(Backend::GetString("Board", ""), "5,0,optic_2,0,0,;6,0,item_1,0,0,;");
}

TEST_F(BoardPlay, DropsOntoCratesReturnAndEmptyCellsMoveAndOutsideReturns) {
  StartEmptyBoard();
  Place("crate_1", 3);
  Place("item_1", 4);
  Settle();
  DragCells(4, 3);
  Settle();
  EXPECT_EQ(NameAt(4), "item_1");
  DragCells(4, 40);
  Settle();
  EXPECT_EQ(NameAt(40), "item_1");
  EXPECT_EQ(NameAt(4), "");
  // A drop that entered no cell returns the item.
  DragTo(CellPos(40), CellPos(40) + Vec3{0, 0, 0});
  Settle();
  EXPECT_EQ(NameAt(40), "item_1");
  DragTo(CellPos(40) + Vec3{0, 0, 0}, Vec3{540, 1900, 0});  // off the board, last cell entered counts
  Settle();
  EXPECT_NE(NameAt(40), "item_1");
  int found = -1;
  for (int i = 0; i < GameField::kCells; ++i)
    if (NameAt(i) == "item_1") found = i;
  EXPECT_GE(found, 0);
  EXPECT_LT(found, 7) << "the item lands in the last cell the pointer entered (top row)";
}

TEST_F(BoardPlay, FeedingASpecialEnergyGeneratorAddsTheSquareOfTheFedLevel) {
  StartEmptyBoard();
  Tile* safe = Place("safe_1", 10);
  Place("key_2", 11);
  Place("key_1", 12);
  Settle();
  safe->currentEnergy = 0;
  DragCells(11, 10);
  Settle();
  EXPECT_EQ(safe->currentEnergy, 4);
  EXPECT_EQ(NameAt(11), "");
  EXPECT_EQ(NameAt(10), "safe_1");
  EXPECT_TRUE(field_->updateOrders || Backend::GetString("Board", "").find("safe_1,0,4") != std::string::npos);
  // Refused while the generator is locked.
  safe->locked = true;
  DragCells(12, 10);
  Settle();
  EXPECT_EQ(NameAt(12), "key_1");
  EXPECT_EQ(safe->currentEnergy, 4);
}

TEST_F(BoardPlay, ASpecialEnergyGeneratorDropsAtZeroEnergyWithoutSpendingIt) {
  StartEmptyBoard();
  Backend::SetInt("Energy", 0);
  Place("safe_1", 10);
  Settle();
  TapCell(10);
  TapCell(10);
  Settle();
  EXPECT_EQ(Backend::GetInt("Energy", -1), 0);
  bool dropped = false;
  for (int i = 0; i < GameField::kCells; ++i) dropped |= NameAt(i) == "item_1";
  EXPECT_TRUE(dropped);
}

TEST_F(BoardPlay, StorageTakesAnItemWithItsRecordAndRefusesWhenFull) {
  StartEmptyBoard();
  Place("shelf_2", 46);  // column 4, row 6
  Place("item_1", 47);
  Settle();
  const Vec3 storage = core_.storageButton->position();
  DragTo(CellPos(46), storage);
  Settle();
  EXPECT_EQ(Backend::GetString("Storage", ""), "4,6,shelf_2,0,;");
  EXPECT_EQ(NameAt(46), "");
  EXPECT_FALSE(field_->activeTile);

  Backend::SetString("Storage", "0,0,item_1,0,;0,1,item_1,0,;0,2,item_1,0,;0,3,item_1,0,;0,4,item_1,0,;");
  DragTo(CellPos(47), storage);
  EXPECT_EQ(CountMessages(field_, "inventoryisfull"), 1);
  Settle();
  EXPECT_EQ(NameAt(47), "item_1");
  EXPECT_EQ(Backend::GetString("Storage", "").size(), 5u * 14);

  Backend::SetInt("ExtraStorage", 1);  // a bought place makes room
  DragTo(CellPos(47), storage);
  Settle();
  EXPECT_EQ(NameAt(47), "");
  EXPECT_NE(Backend::GetString("Storage", "").find("5,6,item_1,0,;"), std::string::npos);
}

// ---------------------------------------------------------------- tutorial

class Tutorial : public BoardPlay {
 protected:
  void StartAt(int step) {
    StartEngine();
    Backend::SetString("Board", ";");
    Backend::SetInt("Tutorial", step);
    StartBoard();
    field_->Play();  // a new player starts in location mode
    Step();
  }
};

TEST_F(Tutorial, StepTwoMergesOnlyOntoCellTwentyThree) {
  StartAt(2);
  Place("optic_1", 23);
  Place("optic_1", 24);
  Place("optic_1", 30);
  Place("optic_1", 31);
  Settle();
  DragCells(31, 30);  // equal items, wrong cell
  Settle();
  EXPECT_EQ(NameAt(30), "optic_1");
  EXPECT_EQ(NameAt(31), "optic_1");
  DragCells(31, 38);  // an empty cell refuses the item during the tutorial
  Settle();
  EXPECT_EQ(NameAt(31), "optic_1");
  EXPECT_EQ(NameAt(38), "");
  DragCells(24, 23);
  Settle();
  EXPECT_EQ(NameAt(23), "optic_2");
  EXPECT_EQ(Backend::GetInt("Tutorial", 0), 3);
}

TEST_F(Tutorial, StepsFourAndFiveMergeOnlyOntoCellTwentyTwo) {
  for (int step : {4, 5}) {
    StartAt(step);
    Place("optic_1", 22);
    Place("optic_1", 23);
    Place("optic_1", 24);
    Settle();
    DragCells(22, 23);
    Settle();
    EXPECT_EQ(NameAt(23), "optic_1") << step;
    DragCells(24, 22);
    Settle();
    EXPECT_EQ(NameAt(22), "optic_2") << step;
    EXPECT_EQ(Backend::GetInt("Tutorial", 0), step + 1);
  }
}

TEST_F(Tutorial, TapsUseItemsOnlyAtStepsOneThreeAndNineAndDropIntoCellTwentyFour) {
  struct Case { int step; const char* item; bool uses; int next; };
  const Case cases[] = {{1, "gen_1", true, 2}, {3, "gen_1", true, 4}, {2, "gen_1", false, 2},
                        {6, "gen_1", false, 6}, {9, "gen_1", false, 9}, {9, "shelf_5", true, -1}};
  for (const auto& c : cases) {
    StartAt(c.step);
    Backend::SetInt("Energy", 5);
    Place(c.item, 31);
    Settle();
    TapCell(31);
    TapCell(31);
    Settle();
    const bool dropped = NameAt(24) == "item_1";
    EXPECT_EQ(dropped, c.uses) << c.step << " " << c.item;
    EXPECT_EQ(Backend::GetInt("Tutorial", 0), c.next) << c.step << " " << c.item;
    // The drop goes to cell 24 although cells 30 and 32 are nearer to the generator.
    if (c.uses && c.step != 9) {
      EXPECT_EQ(NameAt(30), "");
    }
  }
}

// ------------------------------------------------------------------ bubble

TEST_F(BoardPlay, ABubbleIsNeverMergedStoredOrCounted) {
  StartEmptyBoard();
  Backend::SetInt("Lvl", 5);
  Backend::BubbleAdCardChance = 100;  // the bubble holds a copy of the merge result
  field_->bubbleAdDelay = 0;
  Place("optic_2", 10);
  Place("optic_2", 11);
  Settle();
  DragCells(11, 10);
  Settle();
  EXPECT_EQ(NameAt(10), "optic_3");
  ASSERT_TRUE(field_->bubbleAd);
  Tile* bubbled = field_->bubbleAd.get();
  ASSERT_TRUE(bubbled->InBubble());
  EXPECT_EQ(bubbled->gameObject()->name, "optic_3");
  FieldCell* bubbleCell = bubbled->Cell();
  ASSERT_NE(bubbleCell, nullptr);
  EXPECT_EQ(field_->bubbleAdDelay, 0);
  // Not stored, and the board lookups do not see it.
  field_->Save();
  EXPECT_EQ(Backend::GetString("Board", ""), "3,1,optic_3,0,0,;");
  Tile* onBoard = field_->TileAt(10);
  GameObject::Destroy(onBoard->gameObject());
  onBoard->gameObject()->SetParent(nullptr);
  EXPECT_FALSE(field_->HasTileOnBoard("optic_3"));
  Step();
  // Dropped onto an equal item, the bubble item swaps instead of merging.
  Place("optic_3", 20);
  Settle();
  DragCells(bubbleCell->index, 20);
  Settle();
  EXPECT_EQ(NameAt(20), "optic_3");
  EXPECT_TRUE(field_->TileAt(20)->InBubble());
  EXPECT_EQ(NameAt(bubbleCell->index), "optic_3");
  Backend::BubbleAdCardChance = 50;
}

}  // namespace
}  // namespace mc::test
