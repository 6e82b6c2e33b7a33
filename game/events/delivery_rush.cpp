// The delivery rush.
#include "game/events/delivery_rush.h"

#include <algorithm>
#include <climits>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/text_util.h"
#include "game/board/game_field.h"
#include "game/ui/screen_util.h"
#include "game/ui/screen_widgets.h"
#include "game/board/tile.h"
#include "game/board/tile_move.h"
#include "game/customers/customers.h"
#include "game/customers/order_rules.h"
#include "game/services/stored_time.h"
#include "game/events/event_boards.h"
#include "game/events/event_schedule.h"
#include "game/services/backend.h"

namespace mc {
namespace {
// The state of a rush lives in these stored keys and so outlasts the scene. The info and end keys
// exist together while a rush runs, the cooldown key marks the pause after it, and the claim key a
// chest not yet collected. The order number counts the deliveries sent in the current rush, from
// 0.
const char* const kInfo = "DeliveryRushInfo";
const char* const kEnd = "DeliveryRushEnd";
const char* const kCooldown = "DeliveryRushCooldown";
const char* const kId = "DeliveryRushId";
const char* const kNumber = "DeliveryRushOrderNumber";
const char* const kOrder = "DeliveryRushOrder";
const char* const kReward = "DeliveryRushOrderReward";
const char* const kClaim = "DeliveryRushClaim";
constexpr int kPricePerItem = 10;
constexpr int kHighestLowCut = 5;  // later deliveries skip at most the first four places
constexpr int kMostItems = 6;

std::string RushNumber() { return std::to_string(Backend::GetInt(kId, 0)); }

void Close(WindowAnimation* anim, GameObject* window) {
  if (anim) anim->Close(); else if (window) window->SetActive(false);
}
}  // namespace

// -------------------------------------------------------- the intro window

void DeliveryRush::Show(GameField& /*field*/, std::function<void()> ev) {
  // `ev` is what should follow the intro. It is kept in `ev_` until the window has closed,
  // whichever button closes it.
  if (!anim) anim = GetComponent<WindowAnimation>();
  ev_ = std::move(ev);
  Wire(awesome, [this] { CloseWindow(); });
  Wire(back, [this] { CloseWindow(); });
  if (anim) {
    Ref<DeliveryRush> self(this);
    // The action runs once, when the window has gone (by any way out).
    anim->onClosed = [self] {
      if (!self || !self->ev_) return;
      // Taken out and cleared before it runs, so that it cannot run twice and an action set by a
      // new Show from inside it is not wiped. A moved-from std::function has no defined content,
      // hence the explicit nullptr.
      auto ev = std::move(self->ev_);
      self->ev_ = nullptr;
      ev();
    };
  }
  ScreenSfx("window");
  if (anim) anim->Show(); else gameObject()->SetActive(true);
}

void DeliveryRush::CloseWindow() {
  ScreenSfx("btn");
  ScreenSfx("window");
  // With an animation the follow-up waits for `onClosed`; without one nothing would report the
  // end, so it is run here, after hiding.
  if (anim) {
    anim->Close();
    return;
  }
  gameObject()->SetActive(false);
  if (auto ev = std::move(ev_)) {
    ev_ = nullptr;
    ev();
  }
}

// ------------------------------------------------------------ the rules

void DeliveryRushInfo::RemapRefs(const RefRemapper& r) {
  r(items); r(buttons); r(checkmarks); r(send); r(claim); r(close); r(back); r(claimWindow);
  r(rewardIcon); r(fill); r(rewardCount); r(stage); r(stageProgress); r(time); r(anim); r(intro);
  r(board);
}

std::vector<std::string> DeliveryRushInfo::GetOrder() {
  return text::Split(Backend::GetString(kOrder, ""), ',');
}

bool DeliveryRushInfo::HasTileInOrder(const std::string& name) {
  for (const auto& n : GetOrder())
    if (n == name) return true;
  return false;
}

bool DeliveryRushInfo::ClaimPending() { return Backend::GetInt(kClaim, 0) == 1; }

// A rush may start only when none runs, no pause is stored and no chest waits. It also needs a
// stored level of at least 4 and 24 hours since "GameStart", unless other values are stored for
// the two limits. A missing or unreadable game start means no rush.
bool DeliveryRushInfo::StartConditions() {
  if (Backend::GetInt(kInfo, 0) != 0 || Backend::HasKey(kCooldown) || ClaimPending()) return false;
  if (Backend::GetInt("Lvl", 0) < Backend::GetInt("DeliveryRushLvl", 4)) return false;
  auto first = ReadStoredTime("GameStart");
  if (!first) return false;
  const double hours = Backend::currentTime().SecondsSince(*first) / 3600.0;
  return hours >= Backend::GetInt("DeliveryRushStart", 24);
}

void DeliveryRushInfo::WireWindow() {
  if (!anim) anim = GetComponent<WindowAnimation>();
  Wire(close, [this] { CloseWindow(); });
  Wire(back, [this] { CloseWindow(); });
  Wire(send, [this] { Send(); });
  Wire(claim, [this] { Claim(); });
}

// One step of the rush, in a fixed order: end the pause, then serve the running rush or the
// waiting chest or hide the buttons, then try to start. As the pause is cleared first, a new rush
// can start in the same call.
void DeliveryRushInfo::UpdateEvent(GameField& field) {
  board = &field;
  if (!started_) {
    // The scene's first rush step: a rush that ended while the game was
    // away leaves no delivery behind.
    started_ = true;
    if (Backend::HasKey(kCooldown)) Backend::DeleteKey(kOrder);
  }
  const DateTime now = Backend::currentTime();
  // 1. The pause is over.
  if (Backend::HasKey(kCooldown)) {
    auto until = ReadStoredTime(kCooldown);
    // A pause whose end cannot be read counts as over; otherwise it would block new rushes for
    // good.
    if (!until || !(now < *until)) {
      Backend::DeleteKey(kCooldown);
      Backend::DeleteKey(kInfo);
    }
  }
  // 2. A running rush: its buttons and its clock.
  const bool renovating = IsShown(field.renovationBack.get());
  if (Backend::HasKey(kEnd) && Backend::HasKey(kInfo) && !renovating) {
    ShowButtons(field);
    // The buttons are set on each call, but clock and ready marks only about once a second.
    // StartRush and Show set the timer to 0 to get a refresh on the next call.
    timerUpdate -= Time::deltaTime();
    if (timerUpdate <= 0) {
      timerUpdate = 1;
      auto end = ReadStoredTime(kEnd);
      // A missing or unreadable end gives 0 seconds left, which ends the rush instead of letting
      // it run without a limit.
      const double left = end ? end->SecondsSince(now) : 0;
      if (left <= 0) {
        EndRush("time");
        if (visible()) {
          ScreenSfx("window");
          Close(anim.get(), gameObject());
        }
      } else {
        WriteTimers(field, left);
        // The buttons' ready marks follow the board even when no change
        // raised the board's checkmarks (a board just loaded).
        UpdateStatus(field);
      }
    }
  } else if (ClaimPending() && !renovating) {
    // The chest of a finished rush waits: its buttons lead to the claim.
    ShowClaimButtons(field);
  } else {
    // 3. No rush (or the renovation view): no rush buttons.
    SetShown(field.deliveryRushPlay, false);
    // The parent is hidden along with the button, and the flag is reset so that ShowButtons
    // switches the parent on again for the next rush or chest.
    if (field.deliveryRushPlay && field.deliveryRushPlay->parent()) field.deliveryRushPlay->parent()->SetActive(false);
    containerShown_ = false;
    SetShown(field.deliveryRushMainScreen, false);
  }
  // 4. A new rush.
  if (!field.IsPaused() && !field.StoryPlays() && !Windows::AnyShown(WindowRole::kEvent) &&
      Time::realtimeSinceStartup() > kStartAfter && StartConditions())
    StartRush(field);
}

// Shows one of two buttons: the one on the board while the board is played, else the one on the
// main screen, and none there while a story plays.
void DeliveryRushInfo::ShowButtons(GameField& field) {
  if (!field.IsPlaying()) {
    // The location's rush button would take the player onto the board.
    SetShown(field.deliveryRushMainScreen, !field.StoryPlays());
    SetShown(field.deliveryRushPlay, false);
    return;
  }
  SetShown(field.deliveryRushMainScreen, false);
  SetShown(field.deliveryRushPlay, true);
  GameObject* container = field.deliveryRushPlay ? field.deliveryRushPlay->parent() : nullptr;
  // Switched on once per appearance and not on each call, so that code hiding the container later
  // is not overruled in the next frame.
  if (container && !containerShown_) container->SetActive(true);
  containerShown_ = true;
}

void DeliveryRushInfo::ShowClaimButtons(GameField& field) {
  ShowButtons(field);
  const std::string label = Localized("claim");
  for (GameObject* o : {field.deliveryRushPlay.get(), field.deliveryRushMainScreen.get()}) {
    Text* t = o ? widgets::CaptionOf(o->GetComponent<Button>()) : nullptr;
    // This runs on each call while a chest waits, so the caption is written only when it differs.
    // The colour is set with it because the clock may have left it red.
    if (t && t->text != label) {
      t->text = label;
      t->color = Color(0, 0, 0, 1);
    }
  }
  UpdateStatus(field);
}

void DeliveryRushInfo::WriteTimers(GameField& field, double left) {
  const std::string text = events::TimeSpanToString(left);
  // Red for the last ten minutes, black before.
  const Color colour = left < 600 ? Color(0.85f, 0.1f, 0.1f, 1) : Color(0, 0, 0, 1);
  auto write = [&](GameObject* o) {
    Text* t = o ? widgets::CaptionOf(o->GetComponent<Button>()) : nullptr;
    if (!t) return;
    t->text = text;
    t->color = colour;
  };
  // Written even while the button is hidden, so it appears with a current time; the main screen's
  // caption is written only when shown.
  write(field.deliveryRushPlay.get());
  if (IsShown(field.deliveryRushMainScreen.get())) write(field.deliveryRushMainScreen.get());
  if (visible() && time) {
    time->text = text;
    time->color = colour;
  }
}

// Stores the new rush, makes its first order and then opens the window, after the intro if there
// is one.
void DeliveryRushInfo::StartRush(GameField& field) {
  timerUpdate = 0;
  Backend::SetInt(kInfo, 1);
  WriteStoredTime(kEnd, Backend::currentTime().AddHours(kRushHours));
  // Count and id must be set before CreateOrder, which sizes the order by the count and reports it
  // under the id.
  Backend::SetInt(kNumber, 0);
  Backend::SetInt(kId, Backend::GetInt(kId, 0) + 1);
  Log::Info("Delivery rush " + RushNumber() + " starts");
  ReportEvent("event_start", "DeliveryRush", RushNumber());
  claimed_ = false;
  CreateOrder(field);
  Ref<DeliveryRushInfo> self(this);
  Ref<GameField> f(&field);
  // May run long after this call, once the intro has closed, so window and board are held by
  // reference and tested then.
  auto open = [self, f] {
    if (self && f) self->Show(*f);
  };
  if (intro) {
    intro->Show(field, open);
  } else {
    open();
  }
}

// Ends a rush that was not completed: the pause starts now and the delivery is dropped. The claim
// key is left alone, as no chest was earned.
void DeliveryRushInfo::EndRush(const char* why) {
  Log::Info(std::string("Delivery rush ") + RushNumber() + " ends (" + why + ")");
  ReportEvent("event_end", "DeliveryRush", RushNumber());
  WriteStoredTime(kCooldown, Backend::currentTime().AddHours(kPauseHours));
  Backend::DeleteKey(kEnd);
  Backend::DeleteKey(kInfo);
  Backend::DeleteKey(kOrder);
}

std::vector<DeliveryRushInfo::Candidate> DeliveryRushInfo::Candidates(GameField& field, int n, int lvl, int loc) {
  std::vector<Candidate> out;
  // Places in a chain below this are too easy to be asked for. Delivery 0 at stored level 4 gives
  // 0 + 4 / 2 = 2, which skips the first place; delivery 2 at level 6 gives 5, the most it can be.
  const int lowCut = std::min(n + lvl / 2, kHighestLowCut);
  for (auto& chain : field.sequence) {
    // The shared catalogue holds the event boards' chains too: a delivery
    // asks only for what this board deals in.
    if (!BoardDealsIn(field, chain.name)) continue;
    int price = 0;
    for (std::size_t i = 0; i < chain.tiles.size(); ++i) {
      Tile* t = chain.tiles[i].get();
      if (!t || !Orderable(*t, lvl, loc)) continue;
      // Raised for skipped places too, so the price follows the item's rank among the orderable
      // ones. In a fully orderable chain with a cut of 2, the offered items cost 20, 30, 40 and so
      // on. A place that is not orderable adds nothing.
      price += kPricePerItem;
      if (static_cast<int>(i) + 1 >= lowCut) out.push_back({t->name(), price});
    }
  }
  return out;
}

// Draws the delivery for the stored count and saves its items and reward. Once the last delivery
// has been sent it stores an empty order, which never counts as ready.
void DeliveryRushInfo::CreateOrder(GameField& field) {
  const int n = Backend::GetInt(kNumber, 0);
  if (n >= kDeliveries) {
    Backend::SetString(kOrder, "");
    return;
  }
  std::vector<Candidate> pool = Candidates(field, n, Backend::GetInt("Lvl", 0), Backend::GetInt("Location", 0));
  // The number of items grows 3, 4, 5, 6 and then stays at 6.
  const int want = std::min(n + 3, kMostItems);
  std::string order;
  long long reward = 0;
  // A small pool gives a shorter order, as the loop also ends when nothing is left to draw.
  for (int k = 0; k < want && !pool.empty(); ++k) {
    const int pick = Random::Range(0, static_cast<int>(pool.size()));
    // Each item is written with a comma in front, so two items are stored as ",a,b".
    order += "," + pool[static_cast<std::size_t>(pick)].item;
    reward += pool[static_cast<std::size_t>(pick)].price;
    // A drawn candidate leaves the pool, so it cannot be drawn a second time for this order.
    pool.erase(pool.begin() + pick);
  }
  const int stars = static_cast<int>(std::min<long long>(reward, INT_MAX));
  Backend::SetString(kOrder, order);
  Backend::SetInt(kReward, stars);
  ReportEvent("event_progress", "DeliveryRush;" + RushNumber() + ";" + std::to_string(n + 1) + ";order;star:" +
                                    std::to_string(stars) + (n > 3 ? ",chest" : ""));
  // The board's marks depend on what is ordered, so they are refreshed for the new items.
  field.UpdateBoardCheckmarsk();
}

void DeliveryRushInfo::UpdateStatus(GameField& field) {
  const auto order = GetOrder();
  // Starts false for an empty order; the loop alone would call an order without items ready.
  bool ready = !order.empty();
  for (const auto& name : order) ready = ready && field.HasTileOnBoard(name);
  // A chest waiting for its claim is always ready.
  if (ClaimPending()) ready = true;
  for (GameObject* b : {field.deliveryRushPlay.get(), field.deliveryRushMainScreen.get()}) {
    if (!b) continue;
    SetShown(b->FindChild("checkmark"), ready);
    if (auto* img = b->GetComponent<Image>()) img->color = ready ? Color(0.5f, 1, 0.5f, 1) : Color::White();
  }
}

// ------------------------------------------------------------ the window

void DeliveryRushInfo::Show(GameField& field) {
  board = &field;
  WireWindow();
  // Reset on each opening, so the claim button appears again whenever a chest is waiting.
  claimed_ = false;
  ScreenSfx("window");
  if (anim) {
    anim->scaleFactor = kScale;
    anim->Show();
  } else {
    gameObject()->SetActive(true);
  }
  timerUpdate = 0;
  UpdateInfo(field);
  // Written at once so that the window does not open with an old time. When no end is stored the
  // text stays as it is.
  if (auto end = ReadStoredTime(kEnd); end && time) time->text = events::TimeSpanToString(end->SecondsSince(Backend::currentTime()));
}

// Clears each place first and then fills from the left, so a shorter order leaves nothing of the
// one before. Used on opening and again after each delivery sent.
void DeliveryRushInfo::UpdateInfo(GameField& field) {
  // The listeners of the last order must go, or a press would also open the info of an item no
  // longer asked for.
  for (auto& b : buttons)
    if (b) b->RemoveAllListeners();
  for (auto& c : checkmarks) SetShown(c, false);
  for (auto& i : items)
    if (i) i->gameObject()->SetActive(false);
  const auto order = GetOrder();
  bool ready = !order.empty();
  std::size_t place = 0;
  for (const auto& name : order) {
    Tile* t = field.FindTile(name);
    if (!t) continue;
    if (place >= items.size()) {
      Log::Warn("Delivery rush window: no place left for " + name);
      break;
    }
    Ref<GameField> f(&field);
    if (place < buttons.size() && buttons[place])
      buttons[place]->AddListener([f, name] { if (f) f->ShowInfo(name); });
    const bool there = field.HasTileOnBoard(name);
    if (place < checkmarks.size()) SetShown(checkmarks[place], there);
    ready = ready && there;
    if (Image* img = items[place].get()) {
      img->gameObject()->SetActive(true);
      ShowPicture(img, PictureOf(t));
    }
    // Counted only for names that have a tile, so an unknown name leaves no gap in the row.
    ++place;
  }
  // The count of deliveries sent, capped at the total. With 2 sent the stage reads 3, and once all
  // are sent stage and reward are hidden and the claim part is shown.
  const int k = std::min(Backend::GetInt(kNumber, 0), kDeliveries);
  SetText(stageProgress, std::to_string(k) + "/" + std::to_string(kDeliveries));
  SetText(stage, std::to_string(k + 1));
  if (fill) fill->fillAmount = static_cast<float>(k) / kDeliveries;
  if (send) SetShown(send->gameObject(), ready);
  SetText(rewardCount, "+" + std::to_string(Backend::GetInt(kReward, 0)));
  if (rewardCount) SetShown(rewardCount->gameObject(), k < kDeliveries);
  SetShown(rewardIcon, k < kDeliveries);
  if (stage) SetShown(stage->gameObject(), k < kDeliveries);
  SetShown(claimWindow, k == kDeliveries || ClaimPending());
  if (claim) SetShown(claim->gameObject(), ClaimPending() && !claimed_);
}

// Takes the ordered items off the board, pays the stars, prepares the next delivery or ends the
// rush, and then lets a star fly.
void DeliveryRushInfo::Send() {
  GameField* f = board.get();
  if (!f) return;
  const auto order = GetOrder();
  bool ready = !order.empty();
  // Checked again on the press, because the board may have changed since the button was shown.
  for (const auto& name : order) ready = ready && f->HasTileOnBoard(name);
  if (!ready) return;
  if (send) SetShown(send->gameObject(), false);
  for (const auto& name : order) f->RemoveTileFromBoard(name);
  f->Save();
  f->UpdateBoardCheckmarsk();
  f->UpdateInfo(nullptr);
  f->SetUpdateOrders();
  ScreenSfx("order");
  if (Customers* row = Customers::instance.get()) row->Wow();

  // Number and reward are read before CreateOrder runs, which overwrites the stored reward with
  // that of the next delivery.
  const int n = Backend::GetInt(kNumber, 0);
  const int reward = Backend::GetInt(kReward, 0);
  const std::string chest = n >= 4 ? ",chest" : "";
  ReportEvent("event_progress",
              "DeliveryRush;" + RushNumber() + ";" + std::to_string(n + 1) + ";done;star:" + std::to_string(reward) + chest);
  const std::string coins = f->boardPrefix + "Coins";
  // Added in 64 bits and capped, so a full purse cannot wrap to a negative value.
  Backend::SetInt(coins, static_cast<int>(std::min<long long>(static_cast<long long>(Backend::GetInt(coins, 0)) + reward, INT_MAX)));
  // Must precede CreateOrder, which reads this count to choose the next delivery.
  Backend::SetInt(kNumber, n + 1);
  CreateOrder(*f);
  // True after the fifth delivery, when n is 4. The rush closes with the same pause as in EndRush,
  // but earns the chest. The order number stays stored, so the window can still show the full
  // progress.
  if (n + 1 > 4) {
    Log::Info("Delivery rush " + RushNumber() + ": every delivery sent");
    ReportEvent("event_end", "DeliveryRush", RushNumber());
    WriteStoredTime(kCooldown, Backend::currentTime().AddHours(kPauseHours));
    Backend::DeleteKey(kEnd);
    Backend::DeleteKey(kInfo);
    Backend::DeleteKey(kOrder);
    // The chest is the player's from now on, whenever it is claimed.
    Backend::SetInt(kClaim, 1);
  }

  // The star flies to the counter; the window shows the next delivery when it lands.
  Ref<DeliveryRushInfo> self(this);
  Ref<GameField> field(f);
  // Only the window's refresh waits for the star. Stars, count and next order are stored by now,
  // so nothing is lost if window or board goes during the flight.
  auto landed = [self, field] {
    if (self && field) self->UpdateInfo(*field);
  };
  GameObject* target = f->coinsLabel ? f->coinsLabel->gameObject() : nullptr;
  // Without an icon to copy or a counter to fly to, the window is refreshed at once.
  if (!rewardIcon || !target) {
    landed();
    return;
  }
  GameObject* copy = GameObject::Instantiate(*rewardIcon, f->gameObject());
  copy->SetPosition(rewardIcon->position());
  // The copy hangs under the board and not under the window, so it takes the icon's scale in the
  // world instead of its local one.
  copy->localScale = rewardIcon->lossyScale();
  auto* mover = copy->AddComponent<TileMove>();
  Ref<GameObject> flying(copy);
  mover->Move(target->position(), [flying, landed] {
    if (flying) GameObject::Destroy(flying.get());
    landed();
  }, 0.3f, TileMove::kSpeed);
}

void DeliveryRushInfo::Claim() {
  if (claimed_ || !ClaimPending()) return;
  claimed_ = true;
  // Removed before the chest is handed out, so that one finished rush pays one chest even if the
  // window is opened again.
  Backend::DeleteKey(kClaim);
  if (claim) SetShown(claim->gameObject(), false);
  Close(anim.get(), gameObject());
  if (GameField* f = board.get()) {
    f->AddItem("treasurechest", false);
  } else {
    // Without a board the chest is appended to the stored inventory text directly, in the same
    // form with a leading comma.
    Backend::SetString("Inventory", Backend::GetString("Inventory", "") + ",treasurechest");
  }
  ScreenSfx("btn");
  ScreenSfx("window");
}

void DeliveryRushInfo::CloseWindow() {
  ScreenSfx("btn");
  ScreenSfx("window");
  Close(anim.get(), gameObject());
}

}  // namespace mc
