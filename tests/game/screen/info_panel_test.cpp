// The item information panel and its actions on a real board.
#include "engine/core/date_time.h"
#include "game/localisation/localization_loader.h"
#include "game/services/game_events.h"
#include "board_screen_support.h"

namespace mc {
namespace {

// Puts items on a real board, shows them in the information panel and presses the panel's buttons.
// UpdateInfo fills texts, prices and button visibility from the item's state, and the buttons then
// act on the item last shown, so a test calls it before Press. Results are read from the board,
// the stored gems and the last game event. The final two tests go on from the panel to the window
// that lists an item's chain.
class InfoPanelTest : public testing::BoardScreenTest {
 protected:
  void SetUp() override {
    Build(false);
    panel = screen.infoPanel;
  }
  // Clicks through the component directly, so a hidden button would react as well; visibility has
  // to be checked separately with Shown.
  void Press(const Ref<GameObject>& button) { button->GetComponent<Button>()->Click(); }
  InfoPanel* panel = nullptr;
};

TEST_F(InfoPanelTest, NoItemAsksForATap) {
  panel->UpdateInfo(nullptr);
  EXPECT_EQ(f->infoHeaderCenter->text, "taptoseeinformation");
  EXPECT_EQ(f->info->text, "");
  for (auto* o : {&f->sell, &f->duplicate, &f->unlock, &f->skip, &f->watch, &f->undo, &f->infoButton,
                  &f->infoIcon})
    EXPECT_FALSE(Shown(*o));
}

TEST_F(InfoPanelTest, PlainItemCanBeRemovedAndDuplicated) {
  Tile* t = Put("optic_2", 10);
  panel->UpdateInfo(t);
  EXPECT_EQ(f->infoHeader->text, "optic. level 2");
  EXPECT_EQ(f->info->text, "mergetocreatenextlevel");
  EXPECT_TRUE(Shown(f->sell));
  EXPECT_EQ(f->sellPrice->text, "+2");
  EXPECT_TRUE(Shown(f->duplicate));
  EXPECT_EQ(f->duplicatePrice->text, "10");  // level 2 × 5
  EXPECT_FALSE(Shown(f->unlock));
  EXPECT_FALSE(Shown(f->skip));
  EXPECT_EQ(f->infoImage->sprite, t->image()->sprite);
}

TEST_F(InfoPanelTest, LockedItemOffersOnlyTheUnlock) {
  Tile* t = Put("optic_1", 10, true);
  panel->UpdateInfo(t);
  EXPECT_EQ(f->infoHeader->text, "optic. ");
  EXPECT_EQ(f->info->text, "lockedmergeorspend");
  EXPECT_TRUE(Shown(f->unlock));
  EXPECT_EQ(f->unlockPrice->text, "25");
  for (auto* o : {&f->sell, &f->duplicate, &f->skip, &f->watch}) EXPECT_FALSE(Shown(*o));

  // One gem short of the price of 25 leaves the item locked; with 30 the unlock takes 25 and
  // leaves 5. The header then gains the level, which a locked item does not show.
  Backend::SetInt("Gems", 24);
  Press(f->unlock);
  EXPECT_TRUE(t->locked);
  Backend::SetInt("Gems", 30);
  Press(f->unlock);
  EXPECT_FALSE(t->locked);
  EXPECT_FALSE(t->bag);
  EXPECT_EQ(Backend::GetInt("Gems"), 5);
  EXPECT_EQ(GameEvents::last.param2, "unlock");
  EXPECT_EQ(f->infoHeader->text, "optic. level 1");
}

TEST_F(InfoPanelTest, GeneratorIsNotRemovableAndPaysTheGeneratorPrice) {
  Tile* g = Put("gen_1", 10);
  panel->UpdateInfo(g);
  EXPECT_FALSE(Shown(f->sell));
  EXPECT_FALSE(Shown(f->duplicate));
  // The price text is filled in although the button stays hidden.
  EXPECT_EQ(f->duplicatePrice->text, "20");  // level 1 × 20
  EXPECT_EQ(f->info->text, "mergeortaptogetitems");
  Backend::DisableGeneratorSell = false;
  panel->UpdateInfo(g);
  EXPECT_TRUE(Shown(f->sell));
  // The switch is shared by everything that uses Backend, so it is put back for the tests that
  // follow.
  Backend::DisableGeneratorSell = true;
}

// An item that adds one thing when tapped says what it adds (its text
// "tapfor_<what>"), one that drops items says so, and a table without the
// item's own text keeps the general one.
TEST_F(InfoPanelTest, ATappedItemSaysWhatTappingItGives) {
  // Each line holds a key and then tab-separated texts; the first text is the one expected in the
  // panel.
  GameObject::Create("Texts")->AddComponent<LocalizationLoader>(
      "tapfor_1\tTap it to add one\ta\tb\tc\td\te\tf\n"
      "taptogetitems\tTap it to get items\ta\tb\tc\td\te\tf\n");
  struct Case {
    const char* item;
    const char* says;
  };
  int cell = 10;
  for (const Case& c : {Case{"energy_1", "Tap it to add one"}, Case{"chest", "Tap it to get items"}}) {
    panel->UpdateInfo(Put(c.item, cell++));
    EXPECT_EQ(f->info->text, c.says) << c.item;
  }
}

TEST_F(InfoPanelTest, RechargeSkipPricesAndLabels) {
  Tile* g = Put("gen_1", 10);
  struct Case { int seconds; const char* price; const char* time; };
  for (Case c : {Case{14, "1", "14sshort"}, Case{150, "10", "02mshort 30sshort"}}) {
    // The extra half second keeps the remaining time from falling below the whole number of
    // seconds before the label is made.
    g->SetRechargeEnd(Backend::currentTime().AddSeconds(c.seconds + 0.5).ToStamp());
    g->StartRecharge();
    panel->UpdateInfo(g);
    EXPECT_TRUE(Shown(f->skip)) << c.seconds;
    // 150 s for 10 gems is 15 s a gem, and 14 s still cost a full one.
    EXPECT_EQ(f->skipPrice->text, c.price);
    EXPECT_EQ(f->skipTime->text, c.time);
    EXPECT_FALSE(Shown(f->sell));
    EXPECT_EQ(f->info->text, "charging. mergeorwait");
    EXPECT_FLOAT_EQ(f->updateInfo, 1);
  }
  // The panel still shows the 150 s case, so the skip takes 10 of the 15 gems, ends the recharge
  // and fills the generator.
  Backend::SetInt("Gems", 15);
  Press(f->skip);
  EXPECT_EQ(Backend::GetInt("Gems"), 5);
  EXPECT_TRUE(g->rechargeEnd.empty());
  EXPECT_EQ(g->currentEnergy, g->maxEnergy);
  EXPECT_FALSE(Shown(f->skip));
}

TEST_F(InfoPanelTest, BubbleItemOffersOnlyTheAdvertWhichIsNotReady) {
  Tile* t = Put("optic_2", 10);
  GameObject* b = GameObject::Instantiate(*f->bubble, t->gameObject());
  b->SetActive(true);
  t->bubble = b;
  f->bubbleAd = t;
  // Below 0 the value counts the bubble's age: 15.5 s of its 60 are gone, and the remaining 44.5
  // are shown rounded up as 45.
  f->bubbleAdDelay = -15.5f;
  panel->UpdateInfo(t);
  EXPECT_EQ(f->info->text, "destroybubble");
  EXPECT_EQ(f->infoHeader->text, "opticinbubble. level 2");
  EXPECT_TRUE(Shown(f->watch));
  EXPECT_EQ(f->watchTimer->text, "45sshort");
  for (auto* o : {&f->sell, &f->duplicate, &f->unlock}) EXPECT_FALSE(Shown(*o));
  Press(f->watch);
  ASSERT_TRUE(screen.messageBox->visible());
  EXPECT_EQ(screen.messageBox->title->text, "shop");
  EXPECT_EQ(screen.messageBox->text->text, "adisnotready");
  EXPECT_TRUE(t->InBubble());
  // Pressing the advert button neither frees the item nor restarts the bubble's clock.
  EXPECT_FLOAT_EQ(f->bubbleAdDelay, -15.5f);
}

TEST_F(InfoPanelTest, RemovedItemComesBackFullWithUndo) {
  Backend::DisableGeneratorSell = false;
  Tile* g = Put("gen_1", 17);
  // A partly used generator makes the difference visible: undo must bring it back at its maximum,
  // not at 2. The later check that the maximum exceeds 2 keeps this from passing by accident.
  g->currentEnergy = 2;
  g->SetRechargeEnd("");
  panel->UpdateInfo(g);
  Press(f->sell);
  EXPECT_TRUE(Shown(f->undo));
  // The cell is free at once, while the item itself is still shrinking away.
  EXPECT_FALSE(f->TileAt(17));
  Frames(40);  // the shrink-away ends
  EXPECT_EQ(f->BoardText().find("gen_1"), std::string::npos);
  Press(f->undo);
  // The item is looked up again by its cell, because g may no longer be used after the removal.
  Tile* back = f->TileAt(17);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->name(), "gen_1");
  EXPECT_EQ(back->currentEnergy, back->maxEnergy);
  EXPECT_GT(back->maxEnergy, 2);
  EXPECT_FALSE(Shown(f->undo));
  EXPECT_EQ(f->infoTile.get(), back);
  Backend::DisableGeneratorSell = true;
}

TEST_F(InfoPanelTest, AnyRefreshEndsTheUndo) {
  Tile* t = Put("optic_1", 3);
  panel->UpdateInfo(t);
  Press(f->sell);
  Tile* other = Put("shelf_1", 4);
  // Showing another item gives up the undo for good, so cell 3 is still empty after the animation.
  panel->UpdateInfo(other);
  EXPECT_FALSE(Shown(f->undo));
  EXPECT_FALSE(panel->undoAvailable());
  Frames(40);
  EXPECT_FALSE(f->TileAt(3));
}

TEST_F(InfoPanelTest, DuplicateNeedsGemsAndAFreeCell) {
  Tile* t = Put("shelf_2", 0);
  panel->UpdateInfo(t);
  // Level 2 × 5 makes the price 10: with 9 gems nothing happens, with 12 one copy appears and 2
  // gems are left.
  Backend::SetInt("Gems", 9);
  Press(f->duplicate);
  Frames(20);
  EXPECT_EQ(Items(), 1);
  Backend::SetInt("Gems", 12);
  Press(f->duplicate);
  Frames(20);
  EXPECT_EQ(Items(), 2);
  EXPECT_EQ(Backend::GetInt("Gems"), 2);
  EXPECT_EQ(GameEvents::last.param, "10");
  EXPECT_EQ(GameEvents::last.param2, "duplicate");
  // A full board: the message and nothing spent.
  for (int i = 0; i < GameField::kCells; ++i)
    if (!f->TileAt(i)) Put("optic_1", i);
  // With plenty of gems the price cannot be the reason for the refusal; the full board is.
  Backend::SetInt("Gems", 50);
  Press(f->duplicate);
  EXPECT_EQ(Backend::GetInt("Gems"), 50);
}

TEST_F(InfoPanelTest, ChainWindowListsLevelsAndCapsTheSecondRow) {
  Backend::SetInt("Lvl", 4);
  // Marks optic_1 as already found, which is why its entry below shows its picture while the next
  // one shows the unknown sign instead.
  Backend::SetInt("Foundoptic_1", 1);
  Tile* g = Put("gen_2", 10);
  panel->UpdateInfo(g);
  Press(f->infoButton);
  ItemInfo* w = screen.itemInfo;
  ASSERT_TRUE(w->visible());
  EXPECT_EQ(w->title->text, "gen");
  auto levels = w->Entries(w->container);
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels[1]->lvl->text, "2");
  // The tint marks the level the window was opened for, here the second of the chain.
  EXPECT_EQ(levels[1]->frame->color, ItemInfo::kShownTint);
  EXPECT_NE(levels[0]->frame->color, ItemInfo::kShownTint);
  EXPECT_EQ(w->creates->text, "creates");
  auto made = w->Entries(w->container1);
  // Ten entries, one repeated and one above the player's level: eight shown.
  ASSERT_EQ(made.size(), 8u);
  for (auto* s : made) EXPECT_NE(s->itemName, "optic_4");
  EXPECT_EQ(made[0]->itemName, "optic_1");
  EXPECT_FALSE(made[0]->unknown->activeSelf());
  EXPECT_TRUE(made[1]->unknown->activeSelf());
  EXPECT_FALSE(made[1]->icon->gameObject()->activeSelf());
}

TEST_F(InfoPanelTest, ChainWindowShowsWhereAnItemComesFrom) {
  Tile* t = Put("optic_1", 10);
  Put("gen_1", 11);
  // Opens the window by item name, without going through the panel's button.
  panel->ShowInfo(t->name());
  ItemInfo* w = screen.itemInfo;
  ASSERT_TRUE(w->visible());
  // For an item with a source to show, the second row changes its meaning and its label. It holds
  // gen_1 alone, although gen_2 lists optic_1 among its items too.
  EXPECT_EQ(w->creates->text, "createdfrom");
  auto from = w->Entries(w->container1);
  ASSERT_EQ(from.size(), 1u);
  EXPECT_EQ(from[0]->itemName, "gen_1");
  Frames(30);
  // After the opening animation the frame rests at 0.5 × 2.6 = 1.3.
  EXPECT_NEAR(w->frame->localScale.x, 0.5f * 2.6f, 1e-4);
}

}  // namespace
}  // namespace mc
