// A cloud restore rebuilds the board from the store, so the next board save
// keeps the restored board instead of the one that was in memory.
#include "tests/game/board/board_test_support.h"

#include "game/board/field_cell.h"
#include "game/board/tile.h"

namespace mc::test {
namespace {

class RestoreTest : public BoardTest {};

TEST_F(RestoreTest, TheNextSaveAfterARestoreKeepsTheRestoredBoard) {
  StartEmptyBoard();
  Place("item_2", 5);
  Place("optic_1", 40);
  field_->Save();
  backend_->savedData = "2.0\nBoard=0,0,optic_2,0,0,;6,8,item_1,1,0,;\nGems=!77\n";
  backend_->RestoreFromData();
  EXPECT_EQ(NameAt(0), "optic_2");
  EXPECT_EQ(NameAt(62), "item_1");
  EXPECT_EQ(NameAt(5), "");
  EXPECT_EQ(NameAt(40), "");
  EXPECT_TRUE(field_->Cell(62)->tile()->locked);
  Frames(3);
  field_->Save();
  EXPECT_EQ(Backend::GetString("Board"), "0,0,optic_2,0,0,;6,8,item_1,1,0,;");
  EXPECT_EQ(Backend::GetInt("Gems"), 77);
}

}  // namespace
}  // namespace mc::test
