// GameField: creation, board-screen start, the frame loop and the screen's
// small shared operations (sounds, vibration, pause rule, modes).
#include "game/board/game_field.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/text_util.h"
#include "engine/device/platform.h"
#include "game/common/window_animation.h"
#include "game/common/windows.h"
#include "game/board/board_character.h"
#include "game/board/tutorial.h"
#include "game/board/tutorial_steps.h"
#include "game/services/backend.h"
#include "game/ui/message_box.h"
#include "game/common/singleton.h"

namespace mc {

// ---------------------------------------------------------- creation

void GameField::Awake() {
  // When the claim fails, this board only marks itself. Start, Update and OnDestroy test the mark,
  // so a second board builds no grid, runs no frames and does not unbind the first.
  duplicate_ = !ClaimInstance(instance, this);
  if (duplicate_) return;
  links::board.Bind(this, this);
  for (auto& l : locations)
    if (l) l->SetActive(false);
  if (boardIsFull) boardIsFull->SetActive(false);
  CreateField();
}

void GameField::OnDestroy() {
  if (duplicate_) return;
  links::board.Unbind(this);
  if (instance.get() == this) instance.reset();
}

void GameField::CreateField() {
  // A second call finds the grid filled and does nothing. One template is enough, because the
  // choice below falls back to whichever exists.
  if (!field.empty() || !fieldTransform || (!fieldCell1 && !fieldCell2)) return;
  for (int y = 0; y < fieldHeight; ++y) {
    for (int x = 0; x < fieldWidth; ++x) {
      const int index = x + fieldWidth * y;
      // The width of 7 is odd, so parity alternates down the columns as well as along the rows:
      // (0,0) has index 0 and (0,1) below it has index 7. The two templates therefore form a
      // checkerboard.
      const Ref<GameObject>& tmpl = (index % 2 == 0 || !fieldCell2) ? fieldCell1 : fieldCell2;
      const GameObject* source = tmpl ? tmpl.get() : fieldCell2.get();
      GameObject* obj = GameObject::Instantiate(*source, fieldTransform.get());
      obj->name = std::to_string(index);
      obj->localScale = Vec3::One();
      obj->SetActive(true);
      auto* cell = obj->GetComponent<FieldCell>();
      if (!cell) cell = obj->AddComponent<FieldCell>();
      cell->index = index;
      cell->board = this;
      // Cells are added row by row, so the position in the vector equals the cell's index.
      field.emplace_back(cell);
    }
  }
  if (fieldCell1) fieldCell1->SetActive(false);
  if (fieldCell2) fieldCell2->SetActive(false);
  if (auto* grid = fieldTransform->GetComponent<GridLayout>()) grid->Apply();
}

void GameField::RemapRefs(const RefRemapper& r) {
  r(fieldTransform); r(fieldCell1); r(fieldCell2); r(field);
  for (auto& s : sequence) r(s.tiles);
  r(containerOnMergeMax); r(onMergeRandomTile); r(characters);
  r(selection); r(cursor); r(locked); r(energyIcon); r(specialEnergyIcon); r(timerIcon);
  r(bubble); r(checkmark); r(boardIsFull); r(lootBox);
  r(selectedTile); r(activeTile); r(parentCell); r(currentCell); r(bubbleAd);
  r(fieldCG); r(topUI); r(bottomUI); r(backgrounds); r(locations); r(menu);
  r(lvlLabel); r(energyLabel); r(coinsLabel); r(gemsLabel); r(lvlFill); r(energyTimer);
  r(energyTimerLabel); r(unlimEnergy); r(shopNotification); r(mapNotification);
  r(settings); r(addEnergy); r(addCoins); r(addLvl); r(storage); r(shop); r(collectables);
  r(cafes); r(renovation); r(renovationBack); r(map); r(play); r(deliveryRushPlay);
  r(deliveryRushMainScreen); r(maingame); r(tutorialCustomer);
  r(infoWindow); r(infoHeader); r(infoHeaderCenter); r(info); r(infoIcon); r(infoImage);
  r(infoButton); r(sell); r(duplicate); r(unlock); r(skip); r(watch); r(undo); r(sellPrice);
  r(duplicatePrice); r(unlockPrice); r(skipPrice); r(skipTime); r(watchTimer); r(itemInfo);
  r(infoTile); r(inventory); r(inventoryIcon); r(inventoryCount); r(inventoryCountLabel);
  r(storageWindow); r(coinsWindow); r(energyWindow); r(messageBox); r(newLevelWindow);
  r(newLocationWindow); r(chapterTitle); r(videoPlayer); r(locationCaption); r(tasksWindow);
  r(optionsWindow); r(tutorialWindow); r(customersArea); r(customerSlot); r(vowels);
  // The hint pair is optional, so its two references are visited only while a pair exists.
  if (hintTiles) { r(hintTiles->a); r(hintTiles->b); }
  r(hand);
}

// ------------------------------------------------------ screen start

void GameField::Start() {
  if (duplicate_) return;
  ReadStartConfig();
  if (Platform::Get().vibration) Platform::Get().vibration->Init();
  if (tutorialCustomer) tutorialCustomer->SetActive(false);
  ApplyFirstStartDefaults();
  if (unlimEnergy) unlimEnergy->SetActive(false);
  if (menu) {
    Windows::Register(menu.get(), WindowRole::kPauses);
    menu->SetActive(false);
  }
  if (energyTimer) energyTimer->SetActive(false);
  screen->StartScreen();
  // Narrow screens: the top bar moves down to clear the notch.
  if (topUI && static_cast<float>(Screen::width) / Screen::height < 0.6f)
    topUI->localPosition.y -= 100;
  mousePosition = Input::mousePosition();
  HideTemplates();
  Load();
  ReadMergeConfig();
  // A new player has no stored step and reads 0, so every start before the tutorial is complete
  // opens on the location.
  if (TutorialStep() != -1) startInCafeMode = true;
  if (startInCafeMode) {
    Map();
  } else {
    ShowBackground();
  }
  // The flag is static and outlives this board. Clearing it makes a request count for one start
  // only.
  startInCafeMode = false;
}

// Each remote value is asked for under boardConfig. The scalar settings pass their current value
// as the default, and an empty table or customer list is skipped, so a key that is not configured
// leaves what was set before.
void GameField::ReadStartConfig() {
  const std::string table = Backend::RemoteGetString(boardConfig + "LvlForExp", "");
  if (!table.empty()) {
    std::vector<int> values;
    // One bad piece rejects the whole table: "10,x,30" leaves lvlForExp as it was, since dropping
    // only the middle piece would move 30 to the wrong place.
    bool ok = true;
    for (const auto& piece : text::Split(table, ',')) {
      auto v = text::ParseInt(piece);
      if (!v) {
        ok = false;
        break;
      }
      values.push_back(*v);
    }
    if (ok) {
      lvlForExp = std::move(values);
    } else {
      Log::Warn("LvlForExp \"" + table + "\" is not a list of integers; ignored");
    }
  }
  determinatedDrop = Backend::RemoteGetBool(boardConfig + "DeterminatedDrop", determinatedDrop);
  boardDroplist = Backend::RemoteGetString(boardConfig + "DropList", boardDroplist);
  if (boardCustomers.empty()) boardCustomers.assign(locations.size(), "");
  // The keys count from 1 and the vector from 0, so Customers_1 fills entry 0.
  for (std::size_t n = 1; n <= locations.size(); ++n) {
    std::string list = Backend::RemoteGetString(boardConfig + "Customers_" + std::to_string(n), "");
    if (list.empty()) continue;
    if (boardCustomers.size() < n) boardCustomers.resize(n);
    boardCustomers[n - 1] = list;
  }
}

void GameField::ApplyFirstStartDefaults() {
  // The test is for the key and not the amount, so a player who has spent everything down to 0 is
  // not refilled. Vibration is switched off under the same test, which keeps a later choice of the
  // player from being overwritten at the next start.
  if (!Backend::HasKey("Energy")) {
    Backend::SetInt("Energy", 100);
    Backend::SetInt("NoVibrate", 1);
  }
  if (!Backend::HasKey("Gems")) Backend::SetInt("Gems", 50);
}

void GameField::HideTemplates() {
  for (auto& s : sequence)
    for (auto& t : s.tiles)
      if (t) t->gameObject()->SetActive(false);
  for (const Ref<GameObject>* o : {&selection, &locked, &bubble, &checkmark, &timerIcon,
                                   &energyIcon, &specialEnergyIcon, &inventory, &cursor,
                                   &customerSlot})
    if (*o) (*o)->SetActive(false);
  for (auto& wow : vowels)
    if (wow) wow->SetActive(false);
  if (hand) hand->gameObject()->SetActive(false);
}

// A list of item names from configuration replaces a template list entry by
// entry; an unknown name keeps the old entry, or "energy_1" when there is none.
static void ReadTemplateList(GameField& f, const std::string& key, std::vector<Ref<Tile>>& list) {
  const std::string text = Backend::RemoteGetString(key, "");
  if (text.empty()) return;
  // The new list is built apart because the old entries are still read as fallbacks. It gets one
  // entry for each piece of the text: with two old entries and three unknown names, the first two
  // are kept and the third becomes "energy_1".
  std::vector<Ref<Tile>> made;
  auto pieces = text::Split(text, ',');
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (Tile* t = f.FindTile(pieces[i])) {
      made.emplace_back(t);
    } else if (i < list.size()) {
      made.push_back(list[i]);
    } else {
      made.emplace_back(f.FindTile("energy_1"));
    }
  }
  list = std::move(made);
}

void GameField::ReadMergeConfig() {
  onMergeRandomChance = Backend::RemoteGetInt(boardConfig + "MergeRandomChance", onMergeRandomChance);
  ReadTemplateList(*this, boardConfig + "MergeRandom", onMergeRandomTile);
  ReadTemplateList(*this, boardConfig + "MergeMax", containerOnMergeMax);
}

void GameField::ShowBackground() {
  Scene* scene = Engine::Current().scenes().activeScene();
  const std::string sceneName = scene ? scene->name : "";
  auto pass = [&](const std::string& word) -> GameObject* {
    for (auto& b : backgrounds) {
      if (!b) continue;
      // An empty word matches nothing, so a missing or unnamed scene turns the backgrounds off and
      // leaves the choice to the "default" pass.
      const bool match = !word.empty() && text::Contains(b->name, word);
      b->SetActive(match);
      if (match) return b.get();
    }
    return nullptr;
  };
  GameObject* shown = pass(sceneName);
  if (!shown) shown = pass("default");
  // The sideways shift is drawn anew whenever SetMode comes back from the location, so the same
  // background can show a different part.
  if (shown) shown->localPosition = {static_cast<float>(Random::Range(-1000, 1000)), 0, 0};
}

// ------------------------------------------------------------- frame

void GameField::Update() {
  // The frame loop stands still until the backend has received the time.
  if (duplicate_ || !Backend::timeRecieved()) return;
  const float dt = Time::deltaTime();
  UpdateCustomers();
  UpdateCloudCopyPrompt();
  UpdateEventsLatch(dt);
  UpdateDeliveryRushAndAdverts();
  UpdateBackKey();
  UpdateBars(dt);
  UpdateBoardLayout();
  if (updateOrders) {
    // However many requests a frame brings, the orders are refreshed once. The flag is cleared
    // first, so a request raised during the refresh is kept for the next frame.
    updateOrders = false;
    UpdateOrders();
  }
  UpdateMenu();
  UpdateDraggedTile();
  UpdateHintsNow();
  UpdateTopBar();
  UpdateLevelBar();
  UpdateInfoCountdown(dt);
  UpdateEnergy();
  UpdateModeFade(dt);
  UpdateTutorial();
  // Stored last, so the steps above, UpdateDraggedTile among them, work with the position read at
  // the end of the previous frame.
  mousePosition = Input::mousePosition();
}

void GameField::UpdateCustomers() {
  screen->UpdateCustomers();
}

void GameField::UpdateCloudCopyPrompt() {
  // Asked once nothing else is on the screen: not over a window, nor in the
  // middle of a story scene, which a loaded copy would cut off.
  if (Time::realtimeSinceStartup() <= 2 || IsPaused() || StoryPlays()) return;
  Backend* b = Backend::instance.get();
  // A board without a message box (a bare board) asks nothing.
  if (!b || !MessageBox::instance || !b->CloudGameAvailable() || MessageBox::Shown()) return;
  // The player may answer after the backend is gone, so both callbacks hold a Ref and test it when
  // they run.
  Ref<Backend> rb(b);
  auto restore = [rb] { if (rb) rb->RestoreFromData(); };
  // A forced reload passes no second callback, so it has no path to ClearSavedData. The optional
  // one restores the copy or clears it, depending on the answer.
  if (b->CloudGameForceReload()) {
    MessageBox::Open("cloudsaveheader", "profileupdated", restore, false);
    return;
  }
  MessageBox::Open("cloudsaveheader", "cloudsave", restore, true, [rb] { if (rb) rb->ClearSavedData(); });
}

void GameField::UpdateEventsLatch(float dt) {
  if (IsPaused() || Time::realtimeSinceStartup() <= 1 || canShowExtranOffers) return;
  // The first wait is 4 seconds of unpaused play. At its end the flag goes up and the delay is
  // refilled in minutes, so an EventsShow of 3 gives 180 seconds. Those start to run only after
  // canShowExtranOffers is lowered again.
  eventsDelay -= dt;
  if (eventsDelay <= 0) {
    canShowExtranOffers = true;
    eventsDelay = Backend::EventsShow * 60.0f;
  }
}

void GameField::UpdateDeliveryRushAndAdverts() {
  screen->UpdateDeliveryRush();
  UpdateAds();
}

void GameField::UpdateBackKey() {
  if (!Input::GetKeyDown(kBackKey)) return;
  // An open renovation view uses up the key through its own back button, so the quit question does
  // not appear on top of it.
  if (Shown(renovationBack)) {
    if (auto* b = renovationBack->GetComponent<Button>()) b->Click();
    return;
  }
  // The menu is registered as a pausing window, so while it is open this returns and UpdateMenu,
  // later in the same frame, closes it with the same key press.
  if (IsPaused() || !MessageBox::instance) return;
  MessageBox::Open("title", "quit", [] { Platform::Get().device->Quit(); }, true);
}

void GameField::UpdateBars(float dt) {
  // The rest positions are taken on the first call, after Start has lowered the top bar. Each
  // frame computes the place from them afresh, so the slide does not add up.
  if (!basesKnown_) {
    if (topUI) topBase_ = topUI->localPosition;
    if (bottomUI) bottomBase_ = bottomUI->localPosition;
    basesKnown_ = true;
  }
  const bool storyPlays = StoryPlays();
  // The tutorial keeps the bars away while it hides their buttons (steps 0
  // to 6); from the step that sends the player to the inventory button on,
  // they are back.
  const int step = TutorialStep();
  const bool hide = (step >= 0 && step <= 6) || storyPlays;
  auto fade = [&](const Ref<GameObject>& bar, Vec3 base, float slide) {
    if (!bar) return;
    auto* g = bar->GetComponent<CanvasGroup>();
    if (!g) return;
    g->alpha = std::clamp(g->alpha + (hide ? -2 : 2) * dt, 0.0f, 1.0f);
    // While a story frame plays the bars take no presses: their buttons
    // cannot be seen, and pressing play would cut the story short. (A new
    // player's tutorial hides them too, but the play button of the location
    // is the way onto the board then.)
    g->interactable = !storyPlays;
    // At an opacity of 0.25 the top bar stands 200 * 0.75 = 150 units above its base and the
    // bottom bar 150 below. The full way takes half a second at 2 per second.
    bar->localPosition = base + Vec3::Up() * (slide * (1 - g->alpha));
  };
  // Both bars slide off their edge of the screen as they fade.
  fade(bottomUI, bottomBase_, -200);
  fade(topUI, topBase_, 200);
}

void GameField::UpdateBoardLayout() {
  if (layoutDone_) return;
  layoutDone_ = true;
  if (!fieldCG) return;
  // The cast keeps the division from being a whole-number one. A 1080 x 1920 screen gives 0.5625
  // and the larger scale, a 3:4 screen gives 0.75 and stays at 1.
  const float s = static_cast<float>(Screen::width) / Screen::height <= 0.7f ? 1.08f : 1.0f;
  fieldCG->gameObject()->localScale = {s, s, 1};
}

void GameField::UpdateOrders() {
  screen->UpdateOrders();
  UpdateBoardCheckmarsk();
  UpdateHints(1);
  // Saving comes last, after the orders, checkmarks and hints have been brought up to date.
  Save();
}

void GameField::UpdateMenu() {
  if (!Shown(menu)) return;
  // The hit test runs only in the frame of a press. A press on the menu or its descendants keeps
  // it open, so its buttons can still receive the release.
  const bool outside = Input::GetMouseButtonDown(0) && [&] {
    GameObject* hit = EventSystem::HitTest(Input::mousePosition());
    return !hit || !hit->IsChildOf(menu.get());
  }();
  if (outside || Input::GetKeyDown(kBackKey)) menu->SetActive(false);
}

void GameField::UpdateDraggedTile() {
  if (Tile* t = activeTile.get()) t->gameObject()->SetPosition(mousePosition);
}

void GameField::UpdateLevelBar() {
  screen->UpdateLevelBar();
}

void GameField::UpdateInfoCountdown(float dt) {
  if (updateInfo <= 0) return;
  updateInfo -= dt;
  if (updateInfo <= 0) {
    // Zero means no countdown. It is set before the call so that a new countdown started by
    // UpdateInfo is not wiped out.
    updateInfo = 0;
    UpdateInfo(infoTile.get());
  }
}

void GameField::UpdateEnergy() {
  screen->UpdateEnergy();
}

void GameField::UpdateModeFade(float dt) {
  if (!fieldCG) return;
  GameObject* area = fieldCG->gameObject();
  // The board fading out towards the location takes no more presses.
  fieldCG->interactable = mode == 0;
  if (mode == 1) {
    fieldCG->alpha = std::max(0.0f, fieldCG->alpha - 2 * dt);
    // The area is switched off only once it is fully transparent, so the fade can be seen to its
    // end.
    if (fieldCG->alpha <= 0) area->SetActive(false);
  } else {
    // A finished fade-out left the area inactive, so it must be switched on before its opacity
    // rises again.
    area->SetActive(true);
    fieldCG->alpha = std::min(1.0f, fieldCG->alpha + 2 * dt);
  }
  // The item panel speaks of the board's items: it fades with the board.
  if (infoWindow) {
    if (auto* g = infoWindow->GetComponent<CanvasGroup>()) {
      g->alpha = fieldCG->alpha;
      g->interactable = mode == 0;
    }
  }
}

void GameField::UpdateTutorial() {
  if (auto* steps = GetComponent<BoardTutorial>()) steps->Tick();
}

// ----------------------------------------------------------- screen

bool GameField::Shown(const Ref<GameObject>& obj) { return obj && obj->activeInHierarchy(); }

bool GameField::IsPaused() const {
  // Any step other than -1 counts as a pause, including the 0 read when none is stored. The cloud
  // prompt, the offers countdown and the quit question therefore wait for CompleteTutorial.
  return TutorialStep() != -1 || Windows::AnyShown(WindowRole::kPauses);
}

void GameField::Play() { SetMode(kBoardMode); }

void GameField::Map() {
  if (screen) {
    screen->PressMap();
    return;
  }
  SetMode(kLocationMode);
}

void GameField::SetMode(int newMode) {
  if (newMode == kBoardMode) {
    // The field still holds the old mode here, so the background changes only on a real return
    // from the location and not when play is pressed on the board.
    if (mode == kLocationMode) ShowBackground();
    Sfx("btn");
    Sfx("window");
    mode = kBoardMode;
    for (const Ref<GameObject>* b : {&map, &shop, &storage})
      if (*b) (*b)->SetActive(true);
    for (const Ref<GameObject>* b : {&play, &renovation, &renovationBack, &cafes, &collectables})
      if (*b) (*b)->SetActive(false);
    if (auto* steps = GetComponent<BoardTutorial>();
        steps && customersArea && customersArea->childCount() > 2 && Backend::GetInt("Tutorial9", 0) == 0) {
      // The component may be destroyed during the one-second wait, so the callback holds a Ref and
      // tests it.
      Ref<BoardTutorial> help(steps);
      waitThenCallback(1, [help] { if (help) help->CustomersHelp(); });
    }
    UpdateInventory();
    return;
  }
  // Any value other than kBoardMode ends up here and is stored as kLocationMode, so no third mode
  // can arise.
  mode = kLocationMode;
  for (const Ref<GameObject>* b : {&inventory, &map, &storage, &shop, &renovationBack})
    if (*b) (*b)->SetActive(false);
  for (const Ref<GameObject>* b : {&play, &renovation, &cafes, &collectables})
    if (*b) (*b)->SetActive(true);
  // A new task waits on the map: the location opens with the tasks window.
  const std::string key = boardPrefix + "MapNotification";
  if (Backend::GetInt(key, 0) == 1) screen->PressRenovation();
  // Cleared on each switch to the location, so one notification opens the tasks window once.
  Backend::SetInt(key, 0);
}

void GameField::Vibrate(bool peek) {
  // A missing key reads as 0, which allows vibration; only a stored 1 blocks it.
  if (Backend::GetInt("NoVibrate", 0) == 1) return;
  Vibration* v = Platform::Get().vibration.get();
  if (!v) return;
  if (peek) {
    v->Peek();
  } else {
    v->Pop();
  }
}

void GameField::waitThenCallback(float seconds, std::function<void()> action) {
  // WaitThen calls the action without a test, and calling an empty std::function throws, so an
  // empty one is turned away here.
  if (!action) return;
  StartRoutine(WaitThen(seconds, std::move(action)));
}

// The action is taken by value because the coroutine outlives the call that started it; a
// reference would dangle after the wait.
Routine GameField::WaitThen(float seconds, std::function<void()> action) {
  co_await Seconds(seconds);
  action();
}

float GameField::easeInOutBack(float x) { return EaseInOutBack(x); }

void GameField::AdvanceTutorial(int step) {
  Tutorial::Close(true);
  Backend::SetInt("Tutorial", step);
}

void GameField::CompleteTutorial() {
  Tutorial::Close(false);
  // With -1 stored, IsPaused no longer reports a pause for the tutorial and UpdateBars stops
  // hiding the bars for it.
  Backend::SetInt("Tutorial", -1);
  for (const Ref<GameObject>* o : {&shop, &map, &inventory, &storage, &topUI, &infoWindow})
    if (*o) (*o)->SetActive(true);
  UpdateInventory();
}

// ---------------------------------------------------------- helpers

int GameField::BoardLvl() const { return Backend::GetInt(boardPrefix + "Lvl", 0); }
int GameField::BoardLocation() const { return Backend::GetInt(boardPrefix + "Location", 0); }
// Unlike the level and location, this key carries no board prefix, so all boards share one
// tutorial step.
int GameField::TutorialStep() const { return Backend::GetInt("Tutorial", 0); }

}  // namespace mc
