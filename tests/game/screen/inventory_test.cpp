// The inventory button and the chest offer.
#include "game/board/chests.h"
#include "game/services/game_events.h"
#include "board_screen_support.h"

namespace mc {
namespace {

// Follows items from the stored inventory list to the board, and chests from the shop offer into
// that list. The list is a comma-separated string that UpdateInventory reads to set the button's
// icon, count and visibility, so tests call it after writing the string. A press sends the first
// item flying, and the string is rewritten only when it lands. Chest purchases take gems and add
// names to the same list.
class InventoryTest : public testing::BoardScreenTest {
 protected:
  void SetUp() override { Build(false); }
  void Press() { f->inventory->GetComponent<Button>()->Click(); }
};

TEST_F(InventoryTest, ButtonShowsTheFirstItemAndTheCount) {
  screen.inventory->UpdateInventory();
  EXPECT_FALSE(Shown(f->inventory));
  // The leading comma yields an empty entry, which is not counted: two items, not three.
  Backend::SetString("Inventory", ",shelf_3,optic_1");
  screen.inventory->UpdateInventory();
  EXPECT_TRUE(Shown(f->inventory));
  EXPECT_EQ(f->inventoryCount->text, "2");
  EXPECT_EQ(f->inventoryIcon->sprite, f->FindTile("shelf_3")->image()->sprite);
}

TEST_F(InventoryTest, PressDropsTheFirstItemAndRewritesTheListOnLanding) {
  Backend::SetString("Inventory", ",shelf_3,optic_1");
  screen.inventory->UpdateInventory();
  Press();
  Press();  // a second press during the flight drops nothing more
  EXPECT_EQ(Backend::GetString("Inventory"), ",shelf_3,optic_1");
  // Ten frames are about 0.17 s, inside the flight; with 25 more it is about 0.58 s and the item
  // has landed. Until then the list keeps the item, and afterwards it is written with a comma
  // behind each name.
  Frames(10);
  EXPECT_EQ(Backend::GetString("Inventory"), ",shelf_3,optic_1");  // still flying (0.5 s)
  Frames(25);
  EXPECT_EQ(Backend::GetString("Inventory"), "optic_1,");
  EXPECT_TRUE(f->HasTileOnBoard("shelf_3"));
  EXPECT_EQ(Items(), 1);
  EXPECT_EQ(f->inventoryCount->text, "1");
  Press();
  Frames(35);
  EXPECT_EQ(Backend::GetString("Inventory"), "");
  EXPECT_FALSE(Shown(f->inventory));
  EXPECT_EQ(Items(), 2);
}

TEST_F(InventoryTest, FullBoardKeepsTheInventory) {
  for (int i = 0; i < GameField::kCells; ++i) Put("optic_1", i);
  Backend::SetString("Inventory", "shelf_1,");
  screen.inventory->UpdateInventory();
  Press();
  Frames(40);
  EXPECT_EQ(Backend::GetString("Inventory"), "shelf_1,");
  // The refused press must not leave the button in its dropping state, which would block later
  // presses.
  EXPECT_FALSE(screen.inventory->dropping());
}

TEST_F(InventoryTest, UnknownEntryIsDroppedFromTheList) {
  Backend::SetString("Inventory", "nosuchitem,shelf_1,");
  screen.inventory->UpdateInventory();
  Press();
  // An unknown name is removed at once, with no flight to wait for, and the same press does not go
  // on to drop shelf_1.
  EXPECT_EQ(Backend::GetString("Inventory"), "shelf_1,");
  EXPECT_TRUE(Log::Contains("unknown item nosuchitem"));
  EXPECT_EQ(Items(), 0);
}

TEST_F(InventoryTest, ChestsCostTheirPriceAndTenCostNine) {
  GameObject* offer = GameObject::Create("Chests");
  auto* chests = offer->AddComponent<Chests>();
  chests->board = f;
  Step();  // Start: labels
  EXPECT_EQ(Chests::PriceFor(1), 25);
  EXPECT_EQ(Chests::PriceFor(10), 225);
  Backend::SetInt("Gems", 24);
  chests->Buy(1);
  EXPECT_EQ(Backend::GetInt("Gems"), 24);
  EXPECT_TRUE(InventoryButton::Names(Inventory()).empty());
  // Ten chests cost 9 × 25 = 225, leaving 25 of 250, just enough for the single chest bought last.
  Backend::SetInt("Gems", 250);
  chests->Buy(10);
  EXPECT_EQ(Backend::GetInt("Gems"), 25);
  EXPECT_EQ(InventoryButton::Names(Inventory()), std::vector<std::string>(10, "chest"));
  EXPECT_EQ(GameEvents::last.param, "225");
  EXPECT_EQ(GameEvents::last.param2, "bank_chest");
  chests->Buy(1);
  EXPECT_EQ(Backend::GetInt("Gems"), 0);
  EXPECT_EQ(InventoryButton::Names(Inventory()).size(), 11u);
}

}  // namespace
}  // namespace mc
