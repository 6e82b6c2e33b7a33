// The built board screen: its objects, its buttons and its frame work.
#include "game/common/windows.h"
#include "game/services/options.h"
#include "game/ui/scale_tooltip.h"
#include "game/customers/developer_panel.h"
#include "game/services/stored_time.h"
#include "game/services/game_events.h"
#include "board_screen_support.h"
#include "tests/game/link_stand_ins.h"

namespace mc {
namespace {

// Runs the fully built board screen and checks what its buttons, windows, top bar and back key do.
// The setup builds it with a server time in force, so the board's frame work runs; the tests then
// write stored values or press a button, step frames, and read back labels, visibility and stored
// keys. Mode 0 is the board and mode 1 the location view, which the map button enters when a bound
// story link reports chapters left. A second fixture uses the same setup for the rule that decides
// when the board is paused.
class BoardScreenBuildTest : public testing::BoardScreenTest {
 protected:
  void SetUp() override { Build(true); }
  void Press(const Ref<GameObject>& o) { o->GetComponent<Button>()->Click(); }
};

TEST_F(BoardScreenBuildTest, ObjectsAreWhereAutomationLooksForThem) {
  const char* paths[] = {
      "GameField/Board/Field/24", "GameField/BottomBar/storage", "GameField/BottomBar/map",
      "GameField/BottomBar/shop", "GameField/BottomBar/play", "GameField/BottomBar/renovation",
      "GameField/BottomBar/cafes", "GameField/BottomBar/renovationBack", "GameField/BottomBar/inventory",
      "GameField/TopBar/settings", "GameField/TopBar/Lvl/Bar/Fill", "GameField/TopBar/Energy/Timer/Label",
      "GameField/TopBar/Energy/Unlimited", "GameField/InfoPanel/sell", "GameField/InfoPanel/skip/time",
      "GameField/Hand", "GameField/Storage/frame/close", "GameField/ItemInfo/frame/container1",
      "GameField/BuyEnergy/frame/buy/price", "GameField/Coins/frame/play", "GameField/NewLevel/frame/reward",
      "GameField/MessageBox/frame/okCenter", "GameField/PopupWindow/frame/text"};
  for (const char* p : paths) EXPECT_TRUE(GameObject::Find(p)) << p;
}

TEST_F(BoardScreenBuildTest, WindowsAndLocationButtonsStartHidden) {
  for (auto* w : {&f->storageWindow, &f->itemInfo, &f->energyWindow, &f->coinsWindow, &f->newLevelWindow,
                  &f->messageBox})
    EXPECT_FALSE(Shown(*w)) << (*w)->name;
  for (auto* b : {&f->play, &f->renovation, &f->cafes, &f->renovationBack}) EXPECT_FALSE(Shown(*b));
  for (auto* b : {&f->map, &f->shop, &f->storage}) EXPECT_TRUE(Shown(*b));
  EXPECT_FALSE(f->IsPaused());
  EXPECT_EQ(f->infoHeaderCenter->text, "taptoseeinformation");
  EXPECT_FLOAT_EQ(screen.messageBox->anim->scaleFactor, 1);
  EXPECT_FLOAT_EQ(screen.itemInfo->anim->scaleFactor, 0.5f);
}

TEST_F(BoardScreenBuildTest, TopBarShowsTheBalancesEachFrame) {
  Backend::SetInt("Coins", 3);
  Backend::SetInt("Gems", 77);
  Backend::SetInt("Energy", 55);
  Backend::SetInt("Lvl", 4);
  Backend::SetInt("Exp", 20);  // level 4 begins at 16, level 5 at 22
  Backend::SetInt("ShopNotification", 1);
  Step();
  EXPECT_EQ(f->coinsLabel->text, "3");
  EXPECT_EQ(f->gemsLabel->text, "77");
  EXPECT_EQ(f->energyLabel->text, "55");
  // The label counts from one while the stored level counts from zero, so a stored 4 reads 5.
  EXPECT_EQ(f->lvlLabel->text, "5");
  // The bar shows progress within the level: (20 - 16) / (22 - 16) = 4/6.
  EXPECT_NEAR(f->lvlFill->fillAmount, 4.0f / 6, 1e-6);
  EXPECT_TRUE(Shown(f->shopNotification));
  EXPECT_FALSE(Shown(f->mapNotification));
}

TEST_F(BoardScreenBuildTest, EnergyRefillsOnePointPerFrameInTheBoardLoop) {
  Backend::SetInt("Energy", 98);
  // One point takes 120 seconds, so 250 seconds cover two points. Each frame adds just one, which
  // is why 98 needs two steps to reach 100.
  WriteStoredTime("EnergyStart", Backend::currentTime().AddSeconds(-250));
  Step();
  EXPECT_EQ(Backend::GetInt("Energy"), 99);
  Step();
  EXPECT_EQ(Backend::GetInt("Energy"), 100);
  Step();
  EXPECT_FALSE(Backend::HasKey("EnergyStart"));
  EXPECT_FALSE(Shown(f->energyTimer));
  Backend::SetInt("Energy", 50);
  // Reaching full energy removed the start stamp, so this frame has to begin a new count before
  // the clock moves. After 30 of the 120 seconds the label then shows 90 left, as 01:30.
  Step();
  Later(30);
  Step();
  EXPECT_TRUE(Shown(f->energyTimer));
  EXPECT_EQ(f->energyTimerLabel->text, "01:30");
  // Minutes are not folded into hours: 3665 seconds read 61:05. The unlimited time also takes over
  // the timer label and hides the energy number.
  WriteStoredTime("UnlimEnergy", Backend::currentTime().AddSeconds(61 * 60 + 5));
  Step();
  EXPECT_TRUE(Shown(f->unlimEnergy));
  EXPECT_FALSE(Shown(f->energyLabel->gameObject()));
  EXPECT_EQ(f->energyTimerLabel->text, "61:05");
}

TEST_F(BoardScreenBuildTest, MapWithoutChaptersShowsTheChapterEndAndStays) {
  Press(f->map);
  EXPECT_TRUE(screen.messageBox->visible());
  EXPECT_EQ(screen.messageBox->title->text, "chapter_complete_header");
  EXPECT_EQ(screen.messageBox->text->text, "chapter_complete_text");
  EXPECT_EQ(f->mode, 0);
  EXPECT_TRUE(Shown(f->map));
  Frames(30);
  screen.messageBox->okCenter->Click();
  // OK opens the store page.
  EXPECT_EQ(device().opened.size(), 1u);
}

TEST_F(BoardScreenBuildTest, MapWithChaptersSwitchesToLocationModeAndPlayBack) {
  Backend::SetInt("MapNotification", 1);
  int tasks = 0;
  // Must exist before the press, because its constructor binds it to the story link that the map
  // button asks. It is declared after the counter its callback captures by reference, so it is
  // destroyed first.
  StoryStandIn story;
  story.chaptersLeft = true;
  story.showTasks = [&](std::function<void()>) { ++tasks; };
  Press(f->map);
  EXPECT_EQ(f->mode, 1);
  for (auto* b : {&f->map, &f->storage, &f->shop, &f->inventory}) EXPECT_FALSE(Shown(*b));
  for (auto* b : {&f->play, &f->renovation, &f->cafes}) EXPECT_TRUE(Shown(*b));
  EXPECT_EQ(tasks, 1);  // the map's notification pressed the renovation button
  EXPECT_EQ(Backend::GetInt("MapNotification"), 0);
  // The board fades out over several frames, and its object is switched off at the end of the
  // fade, so the check has to wait.
  Frames(40);
  EXPECT_FALSE(Shown(f->fieldCG->gameObject()));
  // The item panel fades with the board and takes no presses over the location.
  auto* panel = f->infoWindow->GetComponent<CanvasGroup>();
  ASSERT_NE(panel, nullptr);
  EXPECT_FLOAT_EQ(panel->alpha, 0);
  EXPECT_FALSE(panel->interactable);
  Press(f->play);
  EXPECT_EQ(f->mode, 0);
  EXPECT_TRUE(Shown(f->map));
  EXPECT_FALSE(Shown(f->play));
}

TEST_F(BoardScreenBuildTest, HiddenBarsTakeNoPressesWhileAStoryFramePlays) {
  StoryStandIn story;
  story.chaptersLeft = true;
  Press(f->map);
  ASSERT_EQ(f->mode, 1);
  story.playsAScene = true;
  Frames(40);
  Press(f->play);  // where the play button was: the bar has faded away
  EXPECT_EQ(f->mode, 1);
  // The same press works once the bar has had time to return, which shows that the fade blocked it
  // before and not a lost handler.
  story.playsAScene = false;
  Frames(40);
  Press(f->play);
  EXPECT_EQ(f->mode, 0);
}

TEST_F(BoardScreenBuildTest, StarsButtonOpensTheOutOfStarsWindowOnlyWithoutStars) {
  // The Coins key holds the stars balance. Nothing has been stored in it yet, so this press opens
  // the out-of-stars window.
  Press(f->addCoins);
  ASSERT_TRUE(screen.coins->visible());
  EXPECT_EQ(Backend::GetInt("TutorialRenovationPlay"), 1);
  Frames(30);
  screen.coins->play->Click();
  EXPECT_TRUE(screen.coins->closing());
  Frames(40);
  Backend::SetInt("Coins", 2);
  // Clears the log so that the message checked below can only come from the second press, which
  // asks for the tasks window now that there are stars.
  Log::ClearCaptured();
  Press(f->addCoins);
  EXPECT_FALSE(screen.coins->visible());
  EXPECT_TRUE(Log::Contains("No tasks window"));
}

TEST_F(BoardScreenBuildTest, OutOfStarsWindowOpensLaterAndRestartsItsHints) {
  ShowCoinsWindow(*f, 1.5f);
  // At 60 frames a second the 1.5 second delay lasts 90 frames: 80 are too few, and the 12 after
  // them pass it.
  Frames(80);
  EXPECT_FALSE(screen.coins->visible());
  Frames(12);
  ASSERT_TRUE(screen.coins->visible());
  // The true argument includes inactive children, so the hint is found whether or not it is
  // active. Its negative clock means the delay is still running, and its scale stays 0 until then.
  auto* tip = screen.coins->gameObject()->GetComponentInChildren<ScaleTooltip>(true);
  ASSERT_TRUE(tip);
  EXPECT_LT(tip->clock(), 0);  // waits for its delay again
  EXPECT_FLOAT_EQ(tip->gameObject()->localScale.x, 0);
  Frames(30);
  EXPECT_GT(tip->gameObject()->localScale.x, 0);
  screen.coins->close->Click();
  Frames(40);
  EXPECT_FALSE(screen.coins->visible());
}

TEST_F(BoardScreenBuildTest, EnergyButtonAndAnEmptyTapOpenTheEnergyWindow) {
  Press(f->addEnergy);
  EXPECT_TRUE(screen.buyEnergy->visible());
  screen.buyEnergy->close->Click();
  Frames(40);
  EXPECT_FALSE(screen.buyEnergy->visible());
  // This is the way the board's controller asks for the window, through its screen link and
  // without the top bar button.
  f->screen->ShowEnergyWindow();
  EXPECT_TRUE(screen.buyEnergy->visible());
  EXPECT_TRUE(f->IsPaused());
}

TEST_F(BoardScreenBuildTest, ButtonsWaitWhileTheTutorialWindowShows) {
  // An active object in this field is enough to make the buttons ignore presses, so a bare one
  // will do.
  f->tutorialWindow = GameObject::Create("TutorialWindow");
  for (auto* b : {&f->addEnergy, &f->addCoins, &f->addLvl, &f->storage, &f->map}) Press(*b);
  for (auto* w : {&f->energyWindow, &f->coinsWindow, &f->newLevelWindow, &f->storageWindow, &f->messageBox})
    EXPECT_FALSE(Shown(*w)) << (*w)->name;
}

TEST_F(BoardScreenBuildTest, BackKeyAsksBeforeQuitting) {
  // The key press is only queued here; the screen reacts to it in the next frame.
  engine_.input().PressKey(kBackKey);
  Step();
  ASSERT_TRUE(screen.messageBox->visible());
  EXPECT_EQ(screen.messageBox->text->text, "quit");
  Frames(30);
  screen.messageBox->ok->Click();
  EXPECT_TRUE(device().quit);
}

TEST_F(BoardScreenBuildTest, RenovationEndBringsTheLocationButtonsBack) {
  // Shows the button by hand to put the screen in the state of a running renovation. While it is
  // visible the back key goes to it and does not raise the quit question.
  f->renovationBack->SetActive(true);
  engine_.input().PressKey(kBackKey);  // the back key presses it
  Step();
  EXPECT_FALSE(Shown(f->renovationBack));
  for (auto* b : {&f->cafes, &f->renovation, &f->play}) EXPECT_TRUE(Shown(*b));
}

TEST_F(BoardScreenBuildTest, ScreenSoundsPlayThroughTheBoardSources) {
  Press(f->addEnergy);
  // Stops the test here if fewer than two sounds were played, since the lines below index the
  // list. The button's sound comes before that of the window it opens.
  ASSERT_GE(audio().played.size(), 2u);
  EXPECT_EQ(audio().played[0].clip, "btn");
  EXPECT_EQ(audio().played[1].clip, "window");
}

TEST_F(BoardScreenBuildTest, DeveloperPanelOpensOnTheFifthPress) {
  Press(f->addLvl);
  NewLevel* w = screen.newLevel;
  ASSERT_TRUE(w->developerOpener->gameObject()->activeSelf());
  // Four presses must leave the panel closed, so that the next one is shown to be the fifth that
  // opens it.
  for (int i = 0; i < 4; ++i) w->developerOpener->Click();
  EXPECT_FALSE(w->developer->gameObject()->activeSelf());
  w->developerOpener->Click();
  EXPECT_TRUE(w->developer->gameObject()->activeSelf());
  EXPECT_EQ(Backend::GetInt("DeveloperMode"), 1);
  DeveloperPanel* dev = w->developer.get();
  dev->gems->text = "100";
  dev->exp->text = "3";
  // Text that is not a number adds nothing, so Coins stays 0 while the two valid fields are
  // applied. Gems are added to the balance of 50 and not set, giving 150.
  dev->stars->text = "x";
  dev->addGemsStars->Click();
  EXPECT_EQ(Backend::GetInt("Gems"), 150);
  EXPECT_EQ(Backend::GetInt("Exp"), 3);
  EXPECT_EQ(Backend::GetInt("Coins"), 0);
  dev->item->text = "shelf_2";
  dev->addItem->Click();
  EXPECT_EQ(InventoryButton::Names(Inventory()), (std::vector<std::string>{"shelf_2"}));
  // Text that is not an item's name must not change any balance, so Gems is still 150 afterwards.
  dev->item->text = "Gems~!9|Lvl:9";
  dev->addItem->Click();
  EXPECT_EQ(Backend::GetInt("Gems"), 150);
  dev->activateEvents->Click();
  dev->activateEvents->Click();
  EXPECT_EQ(Backend::GetInt("EventActiveStartId"), 2);
  // The start is stored three days in the past (3 * 86400 seconds), with one second of tolerance,
  // and the two presses have brought the id to 2.
  EXPECT_NEAR(ReadStoredTime("EventActiveStart")->SecondsSince(Backend::currentTime()), -3 * 86400, 1);
  dev->disableDeveloperMode->Click();
  EXPECT_FALSE(Backend::HasKey("DeveloperMode"));
  EXPECT_FALSE(Backend::HasKey("EventActiveStart"));
  EXPECT_TRUE(w->closing());
}

}  // namespace
}  // namespace mc

namespace mc {
namespace {

// The item panel below the board is always shown; only the chain window
// (ItemInfo) pauses the board, so the cloud-copy prompt and the event latch
// still run while an item is described.
class PauseRuleTest : public testing::BoardScreenTest {
 protected:
  void SetUp() override { Build(true); }
};

TEST_F(PauseRuleTest, TheChainWindowPausesTheBoardButTheItemPanelDoesNot) {
  GameField* field = f;
  ASSERT_TRUE(field->infoWindow && field->infoWindow->activeInHierarchy());
  EXPECT_FALSE(field->IsPaused());
  // Takes the name of the first tile of the first chain, so the window can be opened without
  // placing an item on the board.
  field->ShowInfo(field->sequence.front().tiles.front()->gameObject()->name);
  EXPECT_TRUE(field->IsPaused());
  ASSERT_TRUE(field->itemInfo && field->itemInfo->activeInHierarchy());
  // Hiding the object is enough to lift the pause, because the rule looks at what is shown now and
  // keeps no flag of its own.
  field->itemInfo->SetActive(false);
  EXPECT_TRUE(field->infoWindow->activeInHierarchy());
  EXPECT_FALSE(field->IsPaused());
}


// Every window registers itself when it is made; the pause rule is the
// tutorial, or a registered pausing window shown. The event windows and the
// overlays (the pop-up, the tutorial's own overlay) leave the board playing.
TEST_F(PauseRuleTest, ARegisteredPausingWindowPausesTheBoardAndNoOtherDoes) {
  struct Case { const char* path; bool pauses; };
  const Case cases[] = {{"GameField/Storage", true},     {"GameField/ItemInfo", true},
                        {"GameField/BuyEnergy", true},   {"GameField/Coins", true},
                        {"GameField/NewLevel", true},    {"GameField/MessageBox", true},
                        {"GameField/Shop", true},        {"GameField/Collection", true},
                        {"GameField/CustomerInfo", true}, {"GameField/PopupWindow", false},
                        {"GameField/Tutorial", false}, {"GameField/DeliveryRush", false},
                        {"GameField/DeliveryRushInfo", false}};
  for (const Case& c : cases) {
    GameObject* w = GameObject::Find(c.path);
    ASSERT_TRUE(w) << c.path;
    ASSERT_TRUE(Windows::RoleOf(w)) << c.path << " is not registered";
    // Each case must start unpaused, or the window under test could not be told from one left
    // open. Hiding it at the end of the loop keeps this true for the next case.
    ASSERT_FALSE(f->IsPaused()) << c.path;
    w->SetActive(true);
    EXPECT_EQ(f->IsPaused(), c.pauses) << c.path;
    // The event role is asked about separately from the pause: it must be reported for a shown
    // event window and for no other role.
    EXPECT_EQ(Windows::AnyShown(WindowRole::kEvent), *Windows::RoleOf(w) == WindowRole::kEvent) << c.path;
    w->SetActive(false);
  }
  // The options window lives in the start-up scene, not on the board.
  GameObject* options = GameObject::Create("Options");
  options->AddComponent<Options>();
  EXPECT_TRUE(f->IsPaused());
  options->SetActive(false);
  EXPECT_FALSE(f->IsPaused());
  options->SetActive(true);
  GameObject::DestroyImmediate(options);  // a window that is gone is not shown
  EXPECT_FALSE(f->IsPaused());
  // The tutorial pauses with every window closed.
  Backend::SetInt("Tutorial", 3);
  EXPECT_TRUE(f->IsPaused());
}

}  // namespace
}  // namespace mc
