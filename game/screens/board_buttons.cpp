// Board screen buttons.
#include "game/screens/board_buttons.h"

#include "engine/core/log.h"
#include "game/adverts/ad_manager.h"
#include "game/adverts/ad_schedule.h"
#include "game/board/game_field.h"
#include "game/ui/message_box.h"
#include "game/ui/screen_util.h"
#include "game/board/storage.h"
#include "game/customers/buy_energy.h"
#include "game/customers/coins.h"
#include "game/customers/new_level.h"
#include "game/customers/customer_info.h"
#include "game/customers/shop.h"
#include "game/events/delivery_rush.h"
#include "game/events/the_fair.h"
#include "game/locations/renovation_view.h"
#include "game/story/script_parser.h"
#include "game/story/tasks.h"
#include "game/services/backend.h"
#include "game/services/options.h"

namespace mc {
namespace {
// Null both for a missing object and for one without the component, so a single test at the call
// covers the two cases.
template <typename W>
W* WindowOf(const Ref<GameObject>& o) {
  return o ? o->GetComponent<W>() : nullptr;
}

// Skips a button that this board does not have, which lets WireAll list them all without checks.
void WireObject(const Ref<GameObject>& o, std::function<void()> fn) {
  if (o) Wire(o->GetComponent<Button>(), std::move(fn));
}

void Absent(const char* what) { Log::Info(std::string("No ") + what + " on this board"); }
}  // namespace

// Looks the board up once and keeps it. The result can still be null, so the presses test it.
GameField* BoardButtons::Field() {
  if (!board) board = GetComponent<GameField>();
  return board.get();
}

bool BoardButtons::TutorialWindowShown() const {
  // The same lookup as Field(), but a const method cannot store the result. Without a board the
  // answer is false and the press goes on.
  GameField* f = board ? board.get() : GetComponent<GameField>();
  return f && IsShown(f->tutorialWindow.get());
}

bool BoardButtons::HasChaptersLeft() const {
  // Answered before the story is asked, so on an event board Cafes() and Map() never end at the
  // chapter-complete box.
  if (eventRenovation) return true;
  return links::story->ChaptersLeft();
}

void BoardButtons::RemapRefs(const RefRemapper& r) {
  // Lists every Ref member of the class; one added later must be added here, or it is left out of
  // the remapping.
  r(board); r(shop); r(characters); r(eventWindow); r(rushInfo); r(rushIntro); r(eventRenovation);
}

// Reads the field's button references as they are at this moment, so the bars must be built before
// it runs. The handlers capture this component and need it to stay alive as long as they can be
// pressed.
void BoardButtons::WireAll() {
  GameField* f = Field();
  if (!f) {
    Log::Warn("BoardButtons: no board to wire");
    return;
  }
  WireObject(f->settings, [this] { Settings(); });
  WireObject(f->addEnergy, [this] { AddEnergy(); });
  WireObject(f->addCoins, [this] { AddCoins(); });
  WireObject(f->addLvl, [this] { AddLvl(); });
  WireObject(f->storage, [this] { StorageButton(); });
  WireObject(f->shop, [this] { Shop(); });
  WireObject(f->collectables, [this] { Collectables(); });
  WireObject(f->cafes, [this] { Cafes(); });
  WireObject(f->renovation, [this] { Renovation(); });
  WireObject(f->renovationBack, [this] { RenovationBack(); });
  WireObject(f->map, [this] { Map(); });
  WireObject(f->play, [this] { PlayButton(); });
  WireObject(f->deliveryRushPlay, [this] { DeliveryRushPlay(); });
  WireObject(f->deliveryRushMainScreen, [this] { DeliveryRushMainScreen(); });
  WireObject(f->maingame, [this] { MainGame(); });
  // RenovationBack() shows play, renovation, cafes and collectables again.
  for (auto* o : {&f->play, &f->renovation, &f->cafes, &f->renovationBack, &f->collectables,
                  &f->deliveryRushMainScreen})
    SetShown(*o, false);
  // The delivery-rush play button sits in a container of its own.
  if (f->deliveryRushPlay) {
    f->deliveryRushPlay->SetActive(false);
    // An empty container would stay visible, so it is hidden too, unless the parent is the bottom
    // bar itself: that would hide every button on it.
    if (GameObject* c = f->deliveryRushPlay->parent(); c && c != f->bottomUI.get()) c->SetActive(false);
  }
}

void BoardButtons::Settings() {
  if (TutorialWindowShown()) return;
  ScreenSfx("btn");
  Options::Show();
}

void BoardButtons::AddEnergy() {
  if (TutorialWindowShown()) return;
  ScreenSfx("btn");
  GameField* f = Field();
  if (auto* w = f ? WindowOf<BuyEnergy>(f->energyWindow) : nullptr) w->Show();
}

// The event's renovation view comes first, then the story's tasks window; with neither, the press
// is only logged.
void BoardButtons::OpenTasks() {
  if (eventRenovation) {
    eventRenovation->Enter();
    return;
  }
  if (!links::story) {
    Absent("tasks window");
    return;
  }
  // A star spent there plays the step.
  links::story->ShowTasks([] {
    // Looked up when the star is spent, not when the window opens, so a runner that has gone by
    // then is simply skipped.
    if (ScriptParser* r = ScriptParser::instance.get()) r->ApplyStar();
  });
}

void BoardButtons::OpenEventWindow() {
  GameField* f = Field();
  if (eventWindow && f) eventWindow->Show(*f, nullptr, nullptr); else Absent("event window");
}

void BoardButtons::AddCoins() {
  if (TutorialWindowShown()) return;
  ScreenSfx("btn");
  GameField* f = Field();
  if (!f) return;
  // A non-empty config marks an event board, where the coin and level counters both lead to the
  // event's window.
  if (!f->boardConfig.empty()) {
    OpenEventWindow();
    return;
  }
  // The count is kept per board under its prefix. With 0 or nothing stored the Coins window opens;
  // with 3, say, the player is sent to spend them in the tasks.
  if (Backend::GetInt(f->boardPrefix + "Coins", 0) <= 0) {
    if (auto* w = WindowOf<Coins>(f->coinsWindow)) w->Show(*f);
    return;
  }
  OpenTasks();
}

void BoardButtons::AddLvl() {
  if (TutorialWindowShown()) return;
  ScreenSfx("btn");
  GameField* f = Field();
  if (!f) return;
  if (!f->boardConfig.empty()) {
    OpenEventWindow();
    return;
  }
  if (auto* w = WindowOf<NewLevel>(f->newLevelWindow)) w->Show(*f, false);
}

void BoardButtons::StorageButton() {
  if (TutorialWindowShown()) return;
  ScreenSfx("btn");
  GameField* f = Field();
  if (auto* w = f ? WindowOf<Storage>(f->storageWindow) : nullptr) w->Show(*f);
}

void BoardButtons::Shop() {
  if (TutorialWindowShown()) return;
  // Cleared after the tutorial check, so a blocked press keeps the notification.
  Backend::SetInt("ShopNotification", 0);
  ScreenSfx("btn");
  GameField* f = Field();
  if (shop && f) shop->Show(*f); else Absent("shop window");
}

void BoardButtons::Collectables() {
  ScreenSfx("btn");
  GameField* f = Field();
  if (characters && f) characters->Show(*f); else Absent("characters window");
}

void BoardButtons::ShowChapterComplete() {
  MessageBox::OpenChapterComplete();
}

void BoardButtons::Cafes() {
  ScreenSfx("btn");
  if (HasChaptersLeft()) {
    OpenTasks();
    return;
  }
  ShowChapterComplete();
}

void BoardButtons::Renovation() {
  if (TutorialWindowShown()) return;
  ScreenSfx("btn");
  ScreenSfx("window");
  OpenTasks();
}

// Leaves renovating by swapping the "Done" button for the location's four usual ones.
void BoardButtons::RenovationBack() {
  ScreenSfx("btn");
  ScreenSfx("window");
  GameField* f = Field();
  if (!f) return;
  SetShown(f->renovationBack, false);
  for (auto* o : {&f->cafes, &f->collectables, &f->renovation, &f->play}) SetShown(*o, true);
  // Comes last, with the buttons already restored. The schedule is asked only if the setting
  // allows this ad.
  if (Backend::ShowAdWhenEndRenovation && AdSchedule::CanShowAd()) AdManager::ShowAd("video", nullptr);
}

void BoardButtons::Map() {
  if (TutorialWindowShown()) return;
  // Tested before the sounds, which belong to the switch to location mode.
  if (!HasChaptersLeft()) {
    ShowChapterComplete();
    return;
  }
  ScreenSfx("btn");
  ScreenSfx("window");
  if (GameField* f = Field()) f->SetMode(GameField::kLocationMode);
}

void BoardButtons::PlayButton() {
  if (GameField* f = Field()) f->Play();
}

void BoardButtons::DeliveryRushPlay() {
  GameField* f = Field();
  // Tested before the sound, so a board without a rush stays silent.
  if (!rushInfo) {
    Absent("delivery rush");
    return;
  }
  ScreenSfx("btn");
  if (f) rushInfo->Show(*f);
}

void BoardButtons::DeliveryRushMainScreen() {
  GameField* f = Field();
  if (!rushInfo || !rushIntro) {
    Absent("delivery rush");
    return;
  }
  ScreenSfx("btn");
  if (!f) return;
  // A chest waiting for its claim needs no introduction.
  if (DeliveryRushInfo::ClaimPending()) {
    rushInfo->Show(*f);
    return;
  }
  // The callback may run after this press has ended, so it holds references it can test, in case
  // the window or the board is gone by then.
  Ref<DeliveryRushInfo> window(rushInfo);
  Ref<GameField> field(f);
  rushIntro->Show(*f, [window, field] { if (window && field) window->Show(*field); });
}

void BoardButtons::MainGame() {
  // A static flag, so it outlives this board; set before the load so that the next board can find
  // it.
  GameField::startInCafeMode = true;
  Backend::LoadScene("game");
}

}  // namespace mc
