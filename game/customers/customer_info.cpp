// Character window and collection.
#include "game/customers/customer_info.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/board/game_field.h"
#include "game/common/windows.h"
#include "game/ui/screen_util.h"
#include "game/board/tile.h"
#include "game/customers/customers.h"
#include "game/customers/sprite_character.h"
#include "game/services/backend.h"
#include "game/services/game_events.h"

namespace mc {

// Runs two windows over the same characters: one shows a single character and raises its level,
// the other lists the collectable ones and opens the first for a chosen entry. Experience from a
// card, a purchase or the guide goes to the character first; LevelUp then redraws the texts and
// starts the animations. Level, experience and orders are read from the character on each refresh,
// and the window keeps a reference to it. While the bar animates, canGoBack blocks closing.
std::string MultiplierText(float m) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "x %.1f", static_cast<double>(m));
  return buf;
}

// INT_MAX marks an unlimited allowance, so callers must test for it before adding orders to a
// count.
std::string OrdersText(int remaining) {
  return remaining == INT_MAX ? std::string("\xE2\x88\x9E") : std::to_string(remaining);
}

namespace {
// The object may be destroyed by something else during the wait, hence the reference and the check
// after it.
Routine RemoveAfter(Ref<GameObject> o, float seconds) {
  co_await Seconds(seconds);
  if (GameObject* g = o.get()) GameObject::Destroy(g);
}

// Takes sums made in long long and pins them to the int range: 2147483640 + 10 becomes 2147483647
// instead of overflowing.
int Saturated(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }
}  // namespace

// ---------------------------------------------------------- character window

void CustomerInfo::RemapRefs(const RefRemapper& r) {
  // Each reference field of the class is listed, apart from the static instance; a new one belongs
  // here too.
  r(header); r(info); r(avatar); r(lvl); r(nextLvl); r(coins); r(expFill); r(expProgress);
  r(missingCards); r(missingCardsConfirmation); r(ordersleft); r(currentOrders); r(levelupOrders);
  r(upgradePrice); r(container); r(icon); r(currency); r(framevip); r(vipCard); r(vipCard1); r(vipCard2);
  r(bar); r(lvlIcon); r(fx); r(fx1); r(confirmation); r(upgrade); r(upgradeConfirm); r(upgradeClose);
  r(help1); r(help2); r(help3); r(help4); r(help4_levelup); r(addLvl); r(addPlates); r(close); r(back);
  r(anim); r(board); r(customer);
}

void CustomerInfo::Awake() {
  Windows::Register(gameObject(), WindowRole::kPauses);
  // The first window keeps `instance`. A later copy marks itself as a duplicate, though it is
  // already registered as a pausing window by then.
  if (instance && instance.get() != this) {
    duplicate_ = true;
    return;
  }
  instance = this;
}

void CustomerInfo::OnDestroy() {
  // Only the window that owns `instance` clears it, so destroying a copy leaves the real one
  // reachable.
  if (!duplicate_ && instance.get() == this) instance.reset();
}

void CustomerInfo::Show(SpriteCharacter& c, bool addExp) {
  customer = &c;
  if (!board) board = GameField::instance;
  if (!anim) anim = GetComponent<WindowAnimation>();
  // Opening the window is enough to unlock a collectable character, so callers that must not
  // unlock one have to check first.
  if (c.collectable && !c.Unlocked()) c.Unlock();
  const std::string shownCurrency = c.currency.empty() ? "star" : c.currency;
  // Pictures are matched by object name; a character that names no currency gets the one called
  // "star".
  for (auto& pic : currency) SetShown(pic, pic && pic->name == shownCurrency);
  ScreenSfx("window");
  // Ends a delayed level-up or bar animation left from the previous visit. A stopped AnimateBar
  // cannot give canGoBack back, which is why it is set again right after.
  StopAllRoutines();
  canGoBack = true;
  if (anim) anim->Show(); else gameObject()->SetActive(true);
  // The guide may have left these disabled. This must precede StartGuide, which can disable them
  // again.
  for (Button* b : {close.get(), back.get()})
    if (b) b->interactable = true;
  Wire(close, [this] { Close(); });
  Wire(back, [this] { Close(); });
  if (anim) {
    // The back key obeys the same lock as the back button, so it cannot leave the guide halfway;
    // Close adds the canGoBack check.
    anim->onBackKey = [this] { if (back && back->interactable) Close(); };
    Ref<GameField> fb = board;
    anim->onClosed = [fb] {
      if (GameField* f = fb.get())
        if (auto* cs = f->GetComponent<Customers>()) cs->UpdateCollectableCustomersOnBoard();
    };
  }
  const bool dev = Backend::GetInt("DeveloperMode", 0) == 1;
  if (addLvl) addLvl->gameObject()->SetActive(dev);
  if (addPlates) addPlates->gameObject()->SetActive(dev);
  Wire(addLvl, [this] {
    if (Backend::GetInt("DeveloperMode", 0) != 1 || !customer) return;
    customer->LevelupNoPlates();
    RefreshOrders();
    RefreshLevel();
  });
  Wire(addPlates, [this] {
    if (Backend::GetInt("DeveloperMode", 0) != 1 || !customer) return;
    customer->AddMoreOrders(1);
    RefreshOrders();
  });
  StartGuide();
  SetText(header, Localized(c.gameObject()->name + "_name"));
  SetText(info, Localized(c.gameObject()->name + "_desc"));
  for (auto* o : {&framevip, &vipCard, &vipCard1, &vipCard2}) SetShown(*o, c.legendary);
  if (container) {
    // Clears the copies made for the previous character but spares the template, which may sit in
    // the same container.
    for (const auto& child : container->children())
      if (!icon || child.get() != icon->gameObject()) GameObject::Destroy(child.get());
    if (icon)
      for (const auto& item : c.orders) {
        if (!item) continue;
        GameObject* o = GameObject::Instantiate(*icon->gameObject(), container.get());
        o->SetActive(true);
        if (auto* img = o->GetComponent<Image>()) {
          img->sprite = PictureOf(item.get());
          img->SetNativeSize();
        }
      }
  }
  if (avatar) avatar->sprite = c.avatar;
  RefreshLevel();
  RefreshOrders();
  SetBarNow();
  // The labels and the bar were drawn just above with the old experience. The card's point is
  // added now and shown a second later, so the bar visibly grows from its old value.
  if (addExp) {
    const int before = c.GetLvl();
    c.AddExp(1);
    const bool changed = c.GetLvl() != before;
    StartRoutine(LevelUpLater(changed));
  }
  SetText(upgradePrice, std::to_string(c.GetLevelupPrice()));
  SetShown(confirmation, false);
  Wire(upgrade, [this] { SetShown(confirmation, true); });
  Wire(upgradeClose, [this] { SetShown(confirmation, false); });
  Wire(upgradeConfirm, [this] { BuyLevel(); });
}

// Starts for a character that is not legendary and has no orders left, as long as TutorialCustomer
// is 0. In other cases it just hides the guide's buttons.
void CustomerInfo::StartGuide() {
  for (Button* b : {help1.get(), help2.get(), help3.get(), help4.get(), help4_levelup.get()})
    if (b) b->gameObject()->SetActive(false);
  SpriteCharacter* c = customer.get();
  if (!c || c->legendary || c->GetRemainingOrders() > 0 || Backend::GetInt("TutorialCustomer", 0) != 0) return;
  // Visible from the first step but inert until the press on help3 enables it.
  if (help4_levelup) {
    help4_levelup->gameObject()->SetActive(true);
    help4_levelup->interactable = false;
  }
  for (Button* b : {close.get(), back.get()})
    if (b) b->interactable = false;
  if (help1) help1->gameObject()->SetActive(true);
  // Wires one step: a press hides its own button and shows the next. The chain is help1, help2,
  // help3, help4; help4 gets no action here, because help4_levelup finishes the guide.
  auto next = [this](Ref<Button> from, Ref<Button> to, bool last) {
    Wire(from, [this, from, to, last] {
      SetShown(from ? from->gameObject() : nullptr, false);
      SetShown(to ? to->gameObject() : nullptr, true);
      if (last && help4_levelup) help4_levelup->interactable = true;
    });
  };
  next(help1, help2, false);
  next(help2, help3, false);
  next(help3, help4, true);
  Wire(help4_levelup, [this] {
    for (Button* b : {help1.get(), help2.get(), help3.get(), help4.get(), help4_levelup.get()})
      if (b) b->gameObject()->SetActive(false);
    // This level costs no gems. TutorialCustomer is written only at the end of this press, so a
    // guide left unfinished starts again the next time the window opens.
    LevelupNow();
    for (Button* b : {close.get(), back.get()})
      if (b) b->interactable = true;
    Backend::SetInt("TutorialCustomer", 1);
  });
}

void CustomerInfo::Close() {
  if (!canGoBack) return;
  ScreenSfx("window");
  ScreenSfx("btn");
  if (anim) anim->Close(); else gameObject()->SetActive(false);
}

void CustomerInfo::BuyLevel() {
  SpriteCharacter* c = customer.get();
  if (!c) return;
  // Read once, so that the check, the charge and the reported event use the same amount.
  const int price = c->GetLevelupPrice();
  const int gems = Backend::GetInt("Gems", 0);
  if (gems < price) {
    if (GameField* f = board.get()) f->Message("notenoughgems");
    return;
  }
  Backend::SetInt("Gems", gems - price);
  GameEvents::Event("spend_hard", std::to_string(price), "levelup");
  LevelupNow();
  SetShown(confirmation, false);
}

// Takes no payment itself, which lets the guide use it for free and BuyLevel after charging.
void CustomerInfo::LevelupNow() {
  SpriteCharacter* c = customer.get();
  if (!c) return;
  c->AddExp(c->GetLevelupExp());
  ScreenSfx("order");
  LevelUp(true);
  SetText(upgradePrice, std::to_string(c->GetLevelupPrice()));
}

// Copies the template next to itself and removes the copy after two seconds, so effects can
// overlap and the template stays reusable.
void CustomerInfo::Effect(const Ref<GameObject>& templ) {
  if (!templ) return;
  GameObject* o = GameObject::Instantiate(*templ, templ->parent());
  o->SetActive(true);
  // The board keeps the clock: the window's own routines stop when it reopens.
  Component* owner = board ? static_cast<Component*>(board.get()) : this;
  owner->StartRoutine(RemoveAfter(Ref<GameObject>(o), 2));
}

// More than presentation: with newLevel it also grants the character's extra orders, so it must
// run once per level gained. With false it only refreshes the window and moves the bar.
void CustomerInfo::LevelUp(bool newLevel) {
  SpriteCharacter* c = customer.get();
  if (!c) return;
  if (newLevel) {
    Effect(fx);
    c->AddMoreOrders(c->addOrders);
  }
  RefreshLevel();
  if (newLevel) Effect(fx1);
  RefreshOrders();
  SetText(upgradePrice, std::to_string(c->GetLevelupPrice()));
  // Two AnimateBar runs would pull at the same fill, and the first to end would unlock closing too
  // early.
  StopAllRoutines();
  if (newLevel) StartRoutine(PulseLevel());
  StartRoutine(AnimateBar());
}

Routine CustomerInfo::LevelUpLater(bool newLevel) {
  co_await Seconds(1);
  LevelUp(newLevel);
}

void CustomerInfo::RefreshLevel() {
  SpriteCharacter* c = customer.get();
  if (!c) return;
  const int l = c->GetLvl();
  // Levels count from 0 in the data and from 1 on screen: level 0 shows as 1, with 2 as the next.
  SetText(lvl, std::to_string(l + 1));
  SetText(nextLvl, std::to_string(l + 2));
  SetText(coins, MultiplierText(c->GetRewardMultiplier()));
}

void CustomerInfo::RefreshOrders() {
  SpriteCharacter* c = customer.get();
  if (!c) return;
  const int l = c->GetLvl(), exp = c->GetExp();
  // Experience is a running total, so progress is measured from the level's own threshold. With
  // thresholds 10 and 15 and 12 points, the text is "2/5" and 3 cards are missing.
  const int from = SpriteCharacter::GetExpForLvl(l), to = SpriteCharacter::GetExpForLvl(l + 1);
  SetText(expProgress, std::to_string(exp - from) + "/" + std::to_string(to - from));
  SetText(missingCards, std::to_string(to - exp));
  SetText(missingCardsConfirmation, std::to_string(to - exp));
  const int remaining = c->GetRemainingOrders();
  SetText(ordersleft, OrdersText(remaining));
  SetText(currentOrders, OrdersText(remaining));
  SetText(levelupOrders,
          remaining == INT_MAX ? OrdersText(remaining)
                               : OrdersText(Saturated(static_cast<long long>(remaining) + c->addOrders)));
}

// Gives the filled share of the current level, for example (12 - 10) / (15 - 10) = 0.4. Equal
// thresholds give 0 instead of a division by zero.
float CustomerInfo::BarTarget() const {
  SpriteCharacter* c = customer.get();
  if (!c) return 0;
  const int l = c->GetLvl();
  const int from = SpriteCharacter::GetExpForLvl(l), to = SpriteCharacter::GetExpForLvl(l + 1);
  return to > from ? static_cast<float>(c->GetExp() - from) / static_cast<float>(to - from) : 0.0f;
}

void CustomerInfo::SetBarNow() {
  if (!expFill || !customer) return;
  // A character with no experience at all still shows a sliver of a tenth.
  expFill->fillAmount = customer->GetExp() == 0 ? 0.1f : BarTarget();
}

Routine CustomerInfo::AnimateBar() {
  if (!expFill) co_return;
  canGoBack = false;
  const Vec3 rest = bar ? bar->localScale : Vec3::One();
  // If the fill stands at 0.8 and the target is now 0.2, the bar first climbs towards 1. At 0.95
  // the flag drops and the fill sinks to 0.2, covering a tenth of the remaining gap per step.
  bool passed = BarTarget() < expFill->fillAmount;  // a level was passed: up to full first
  // t gains 2 per second, so the loop lasts about one second and the swelling of the bar half of
  // that.
  for (float t = 0; t < 2; t += 2 * Time::fixedDeltaTime) {
    if (!expFill) break;
    const float target = passed ? 1.0f : BarTarget();
    expFill->fillAmount += (target - expFill->fillAmount) * 0.1f;
    if (passed && expFill->fillAmount >= 0.95f) passed = false;
    if (bar && t < 1) {
      // The scale goes from 1.1 to 1.3 at t = 0.5 and back to about 1.1, where it stays until the
      // resting scale is restored after the loop.
      const float s = 1.1f + 0.2f * std::sin(std::numbers::pi_v<float> * t);
      bar->localScale = {rest.x * s, rest.y * s, 1};
    }
    co_await FixedStep();
  }
  if (bar) bar->localScale = rest;
  canGoBack = true;
}

Routine CustomerInfo::PulseLevel() {
  if (!lvlIcon) co_return;
  const Vec3 rest = lvlIcon->localScale;
  for (float t = 0; t < 1; t += 2 * Time::fixedDeltaTime) {
    if (!lvlIcon) co_return;
    // Swells from 1.2 to 1.4 and back within half a second.
    const float s = 1.2f + 0.2f * std::sin(std::numbers::pi_v<float> * t);
    lvlIcon->localScale = {s, s, 1};
    co_await FixedStep();
  }
  if (lvlIcon) lvlIcon->localScale = rest;
}

// ------------------------------------------------------------ collection

void Characters::Awake() {
  Windows::Register(gameObject(), WindowRole::kPauses);
  if (instance && instance.get() != this) {
    duplicate_ = true;
    return;
  }
  instance = this;
}

void Characters::OnDestroy() {
  if (!duplicate_ && instance.get() == this) instance.reset();
}

void Characters::Show(GameField& field) {
  board = &field;
  if (!anim) anim = GetComponent<WindowAnimation>();
  SetShown(field.topUI, false);
  SetShown(field.bottomUI, false);
  ScreenSfx("window");
  if (list)
    for (const auto& child : list->children())
      if (!slot || child.get() != slot->gameObject()) GameObject::Destroy(child.get());
  Wire(close, [this] { Close(); });
  Wire(back, [this] { Close(); });
  // The default back-key close would skip Characters::Close and leave the board's top and bottom
  // bars hidden, since Show hid them above.
  if (anim) anim->onBackKey = [this] { Close(); };
  if (anim) anim->Show(); else gameObject()->SetActive(true);
  if (!slot || !list) return;
  for (const auto& ref : field.characters) {
    SpriteCharacter* c = SpriteCharacter::Of(ref.get());
    if (!c || !c->collectable) continue;
    GameObject* o = GameObject::Instantiate(*slot->gameObject(), list.get());
    o->name = c->gameObject()->name;
    o->SetActive(true);
    auto* s = o->GetComponent<CharacterSlot>();
    const bool known = c->Unlocked();
    if (s->avatar) {
      s->avatar->sprite = c->avatar;
      s->avatar->gameObject()->SetActive(known);
    }
    SetText(s->lvl, std::to_string(c->GetLvl() + 1));
    SetText(s->ordersleft, OrdersText(c->GetRemainingOrders()));
    SetShown(s->unknown, !known);
    if (!s->button) continue;
    s->button->interactable = known;
    // The press may come after the character is gone, so the slot holds a reference and tests it,
    // along with the unlocked state, again.
    Ref<SpriteCharacter> rc(c);
    Wire(s->button, [this, rc] {
      SpriteCharacter* who = rc.get();
      if (!who || !who->Unlocked()) return;
      // Closing first brings the board's bars back. The false that follows means that looking at a
      // character adds no experience.
      Close();
      if (CustomerInfo* w = CustomerInfo::instance.get()) w->Show(*who, false);
    });
  }
}

void Characters::Close() {
  ScreenSfx("btn");
  ScreenSfx("window");
  if (GameField* f = board.get()) {
    SetShown(f->topUI, true);
    SetShown(f->bottomUI, true);
  }
  if (anim) anim->Close(); else gameObject()->SetActive(false);
}

}  // namespace mc
