// The storage window, its places and putting items back.
#include "game/services/game_events.h"
#include "board_screen_support.h"

namespace mc {
namespace {

// Gives each test a built board screen and its storage window. The storage pointer is null until
// SetUp has taken it from the screen, and the helpers use it unchecked.
class StorageTest : public testing::BoardScreenTest {
 protected:
  void SetUp() override {
    Build(false);
    storage = screen.storage;
  }
  // Steps 30 frames after showing the window, half a second at the default 1/60 step, so the tests
  // see it with its opening under way.
  void Open() {
    storage->Show(*f);
    Frames(30);
  }
  // Looks for the slot whose buy button is active. The loop runs to the end, so the last match
  // would win, and null means that nothing is left to buy.
  StorageSlot* BuySlot() {
    StorageSlot* found = nullptr;
    for (auto* s : storage->Slots())
      if (s->buy->gameObject()->activeSelf()) found = s;
    return found;
  }
  float FrameHeight() { return storage->frame->GetComponent<RectTransform>()->size.y; }
  Storage* storage = nullptr;
};

TEST_F(StorageTest, FivePlacesAndABuySlotAtFirst) {
  Open();
  auto slots = storage->Slots();
  ASSERT_EQ(slots.size(), 6u);
  ASSERT_TRUE(BuySlot());
  // Indexes start at 0: the five owned places are 0 to 4 and the slot on sale follows them.
  EXPECT_EQ(BuySlot()->index, 5);
  EXPECT_EQ(BuySlot()->price->text, "25");
  EXPECT_FLOAT_EQ(FrameHeight(), 350);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(slots[i]->icon->gameObject()->activeSelf());
}

TEST_F(StorageTest, BuyingAPlaceCostsMoreEachTime) {
  // One gem short of the price of 25, so the click must leave the count of bought places at 0.
  // With 30 gems the next click goes through and leaves 5.
  Backend::SetInt("Gems", 24);
  Open();
  BuySlot()->buy->Click();
  EXPECT_EQ(Backend::GetInt("ExtraStorage"), 0);
  Backend::SetInt("Gems", 30);
  BuySlot()->buy->Click();
  EXPECT_EQ(Backend::GetInt("ExtraStorage"), 1);
  EXPECT_EQ(Backend::GetInt("Gems"), 5);
  EXPECT_EQ(GameEvents::last.param2, "storage");
  EXPECT_FLOAT_EQ(storage->anim->t, 1);  // shown again fully open
  EXPECT_EQ(storage->Slots().size(), 7u);
  EXPECT_EQ(BuySlot()->price->text, "35");
}

TEST_F(StorageTest, ElevenPlacesAndNoBuySlotAtTheTop) {
  // Six bought places on top of the first five make eleven. The list still has twelve slots, but
  // the last one shows neither a buy button nor an icon.
  Backend::SetInt("ExtraStorage", 6);
  Open();
  auto slots = storage->Slots();
  EXPECT_EQ(slots.size(), 12u);
  EXPECT_FALSE(BuySlot());
  EXPECT_FALSE(slots.back()->icon->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(FrameHeight(), 450);
}

TEST_F(StorageTest, ItemGoesBackToItsCellOrAnotherFreeOne) {
  // A record starts with column, row and item name, and the cell index is column + 7 * row. So
  // "4,6" is cell 46 and "2,0" is cell 2.
  Backend::SetString("Storage", "4,6,shelf_2,0,;2,0,optic_1,0,;");
  Put("crate_1", 2);  // optic_1's old cell is taken
  Open();
  auto slots = storage->Slots();
  EXPECT_TRUE(slots[0]->icon->gameObject()->activeSelf());
  EXPECT_EQ(slots[0]->icon->sprite, f->FindTile("shelf_2")->image()->sprite);
  slots[0]->place->Click();
  ASSERT_TRUE(f->TileAt(4 + 7 * 6));
  EXPECT_EQ(f->TileAt(46)->name(), "shelf_2");
  EXPECT_EQ(f->infoTile.get(), f->TileAt(46));  // tapped: selected and shown
  EXPECT_EQ(Backend::GetString("Storage"), "2,0,optic_1,0,;");
  EXPECT_TRUE(storage->closing());
  EXPECT_TRUE(f->updateOrders);
  Frames(60);
  Open();
  // With the first record gone, optic_1 has moved up to slot 0. Its cell 2 is occupied, so the
  // test only asks that it is somewhere on the board and that crate_1 has not moved.
  storage->Slots()[0]->place->Click();
  EXPECT_TRUE(f->HasTileOnBoard("optic_1"));
  EXPECT_EQ(f->TileAt(2)->name(), "crate_1");
  EXPECT_EQ(Backend::GetString("Storage"), "");
}

TEST_F(StorageTest, RechargingItemComesBackRechargingFullOneFull) {
  // The first record has energy 0 and an end stamp three minutes ahead, the second has energy 10
  // and an empty stamp. Their cells are 1 + 7 * 1 = 8 and 3 + 7 * 3 = 24.
  const std::string end = Backend::currentTime().AddMinutes(3).ToStamp();
  Backend::SetString("Storage", "1,1,gen_1,0," + end + ";3,3,gen_1,10,;");
  Open();
  storage->Slots()[0]->place->Click();
  Tile* recharging = f->TileAt(8);
  ASSERT_TRUE(recharging);
  EXPECT_EQ(recharging->currentEnergy, 0);
  EXPECT_EQ(recharging->rechargeEnd, end);
  // Of the 180 seconds, ten are left as slack for the time since the stamp was made.
  EXPECT_GT(recharging->RemainTime(), 170);
  Frames(60);
  Open();
  storage->Slots()[0]->place->Click();
  Tile* full = f->TileAt(24);
  ASSERT_TRUE(full);
  EXPECT_EQ(full->currentEnergy, 10);
  EXPECT_TRUE(full->rechargeEnd.empty());
}

TEST_F(StorageTest, FullBoardKeepsTheRecord) {
  // With no free cell the click can place nothing, so the record must survive and the window must
  // stay open; otherwise the item would be lost.
  for (int i = 0; i < GameField::kCells; ++i) Put("optic_1", i);
  Backend::SetString("Storage", "0,0,shelf_1,0,;");
  Open();
  storage->Slots()[0]->place->Click();
  EXPECT_EQ(Backend::GetString("Storage"), "0,0,shelf_1,0,;");
  EXPECT_FALSE(storage->closing());
}

TEST_F(StorageTest, StorageButtonOpensTheWindowExceptUnderTheTutorialWindow) {
  f->storage->GetComponent<Button>()->Click();
  EXPECT_TRUE(storage->visible());
  storage->close->Click();
  Frames(60);
  EXPECT_FALSE(storage->visible());
  // A bare object in tutorialWindow is enough to keep the storage button from opening the window.
  GameObject* tutorial = GameObject::Create("TutorialWindow");
  f->tutorialWindow = tutorial;
  f->storage->GetComponent<Button>()->Click();
  EXPECT_FALSE(storage->visible());
}

}  // namespace
}  // namespace mc
