// The loot box: character pool, drop list, what it gives and its frames.
#include "game/board/loot_box.h"

#include <cmath>
#include <numbers>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/board/game_field.h"
#include "game/board/tile.h"
#include "game/board/board_character.h"
#include "game/localisation/localization_loader.h"
#include "game/services/backend.h"

namespace mc {

// Runs a loot box from choosing its rewards to closing it. Open picks a character from
// CharacterPool and up to two items, hands the items to the field at once and sets up the
// pictures. Update then drives the screen each frame: a press on the chest reveals the content,
// and a later press calls Finish, which passes the character on and destroys the box. The timers
// t, t1 and tapScale start from zero in Open, so Open has to come before the first Update.
std::vector<BoardCharacter*> LootBox::CharacterPool(GameField& field, const Tile& item) {
  std::vector<BoardCharacter*> all;
  for (auto& c : field.characters)
    if (c) all.push_back(c.get());
  const std::string& name = item.gameObject()->name;
  // A card that names its own character settles the choice: the pool is that one character.
  for (BoardCharacter* c : all)
    if (!c->card.empty() && c->card == name) return {c};
  std::vector<BoardCharacter*> pool;
  // These two kinds return here even with an empty pool, so they never fall back to ordinary
  // characters.
  if (item.tileName == "cardqueen" || item.tileName == "chestqueen") {
    for (BoardCharacter* c : all)
      if (c->legendary) pool.push_back(c);
    return pool;
  }
  const std::string& list = field.boardDroplist;
  if (field.determinatedDrop && !list.empty()) {
    const std::string key = field.boardPrefix + "Drop";
    int p = Backend::GetInt(key, 0);
    // A stored position outside the list, for instance after the list became shorter, starts again
    // at the beginning.
    if (p < 0 || p >= static_cast<int>(list.size())) p = 0;
    const std::string prefix(1, list[p]);
    for (BoardCharacter* c : all)
      if (c->prefix == prefix) pool.push_back(c);
    // The position moves on at every call, even if no character matched, and wraps: in a list of
    // 3, position 2 is followed by 0.
    Backend::SetInt(key, p + 1 >= static_cast<int>(list.size()) ? 0 : p + 1);
  }
  // Reached with an empty pool when there is no fixed drop order or its letter matched nobody.
  if (pool.empty())
    for (BoardCharacter* c : all)
      if (c->CollectableAndAvailable()) pool.push_back(c);
  return pool;
}

// All three pairs must be present; Open relies on this before it writes to lootp[1].
bool LootBox::HasLegendaryLayout() const {
  for (int i = 0; i < 3; ++i)
    if (!lootp[i] || !cardsp[i]) return false;
  return true;
}

static void SetShown(const Ref<GameObject>& o, bool shown) {
  if (o) o->SetActive(shown);
}

void LootBox::Open(GameField& field, Tile& item) {
  board_ = &field;
  instance = this;
  t = t1 = tapScale = 0;
  // A negative value means the content has not been shown yet; ShowContent replaces it once.
  contentShownAt_ = -1;
  onlyOneCard = item.tileName == "card" || item.tileName == "cardqueen";
  legendary = item.tileName == "cardqueen" || item.tileName == "chestqueen";
  auto pool = CharacterPool(field, item);
  if (!pool.empty()) _customer = pool[Random::Range(0, static_cast<int>(pool.size()))];
  if (!_customer) Log::Warn("Loot box of " + item.gameObject()->name + ": no character to award");
  auto candidates = field.Candidates(item.container, true);
  Tile* first = nullptr;
  Tile* second = nullptr;
  if (!candidates.empty()) {
    const int n = static_cast<int>(candidates.size());
    // The two draws are independent, so both can land on the same tile, which is then given twice.
    first = candidates[Random::Range(0, n)];
    second = candidates[Random::Range(0, n)];
  }
  auto picture = [](Tile* t) -> std::string {
    Image* img = t ? t->image() : nullptr;
    return img ? img->sprite : std::string();
  };
  const std::string avatar = _customer ? _customer->avatar : std::string();
  if (loot[0]) loot[0]->sprite = picture(first);
  if (loot[1]) loot[1]->sprite = avatar;
  if (loot[2]) loot[2]->sprite = picture(second);
  SetShown(customerNameObj, false);
  SetShown(customerNamePObj, false);
  const std::string name =
      _customer ? LocalizationLoader::Localize(_customer->gameObject()->name + "_name") : "";
  std::string orders;
  if (_customer) orders.append(1, '+').append(std::to_string(_customer->addOrders));
  for (const Ref<Text>* l : {&customerName, &customerNameP})
    if (*l) (*l)->text = name;
  for (const Ref<Text>* l : {&levelupOrders, &levelupOrdersP})
    if (*l) (*l)->text = orders;
  items.clear();
  // Items are granted now, before the chest is pressed; Finish deals with the character alone. A
  // single card grants none.
  if (!onlyOneCard) {
    for (Tile* t : {first, second}) {
      if (!t) continue;
      items.push_back(t->gameObject()->name);
      field.AddItem(t->gameObject()->name, false);
    }
  }
  SetShown(chest, !onlyOneCard);
  if (loot[0]) loot[0]->gameObject()->SetActive(!onlyOneCard);
  if (loot[2]) loot[2]->gameObject()->SetActive(!onlyOneCard);
  SetShown(cards[0], !onlyOneCard);
  SetShown(cards[2], !onlyOneCard);
  SetShown(cards[1], !legendary);
  if (HasLegendaryLayout()) {
    SetShown(cardsp[0], false);
    SetShown(cardsp[2], false);
    SetShown(cardsp[1], legendary);
    lootp[1]->sprite = avatar;
  }
  SetShown(content, false);
  if (tap) tap->gameObject()->SetActive(false);
}

void LootBox::ShowContent() {
  SetShown(content, true);
  // Update calls this every frame once the chest is gone; the test keeps the first time, so t1
  // counts from the reveal.
  if (contentShownAt_ < 0) contentShownAt_ = t;
}

bool LootBox::PressOnChest() const {
  if (!chest) return false;
  auto* rt = chest->GetComponent<RectTransform>();
  return rt && rt->WorldBox().Contains(Input::mousePosition());
}

void LootBox::Update() {
  const float dt = Time::deltaTime();
  t += dt;
  const bool pressed = Input::GetMouseButtonDown(0);
  const bool contentShown = content && content->activeSelf();
  // Covers both a single card, whose chest Open hid, and a chest that has been opened.
  if (!chest || !chest->activeSelf()) {
    if (tap) tap->gameObject()->SetActive(false);
    ShowContent();
    t1 = t - contentShownAt_;
    if (t1 >= 1) {
      SetShown(customerNameObj, true);
      SetShown(customerNamePObj, HasLegendaryLayout() && legendary);
    }
    // Ignores presses during the first second after Open, so the press that opened a card does not
    // close it too. For a chest opened later than that, the next press is enough.
    if (pressed && t > 1) Finish();
    return;
  }
  if (pressed && contentShown) {
    Finish();
    return;
  }
  if (pressed && PressOnChest()) {
    if (GameField* f = board_.get()) f->Sfx("order");
    ShowContent();
    // The lid opens and the chest gives way to what it held.
    SetShown(top, false);
    // With the chest inactive, the next Update takes the first branch.
    chest->SetActive(false);
    return;
  }
  if (!tap) return;
  // Rises by 2 a second and restarts at 10, a cycle of about 5 s. The hint shows below 3, as three
  // pulses of half a second. At t = 2 the value is already near 4, so the first hint waits for the
  // second cycle.
  tapScale += 2 * dt;
  if (tapScale < 3 && t > 2 && !contentShown) {
    const float phase = std::fmod(tapScale, 1.0f);
    tap->gameObject()->SetActive(true);
    tap->gameObject()->localScale = {phase, phase, 1};
    // Fades in and out within a pulse: 0 at the start, 2 at phase 0.5, and above 1 between phases
    // 1/6 and 5/6.
    tap->alpha = 2 * std::sin(std::numbers::pi_v<float> * phase);
  } else {
    tap->gameObject()->SetActive(false);
    if (tapScale >= 10) tapScale = 0;
  }
}

void LootBox::Finish() {
  BoardCharacter* c = _customer.get();
  GameField* f = board_.get();
  if (c) {
    if (f && f->screen) {
      f->screen->ShowCustomerInfo(c, true);
    } else {
      // Without the character window the card's experience is still credited.
      c->AddExp(1);
    }
  }
  GameObject::Destroy(gameObject());
}

void LootBox::OnDestroy() {
  // A newer box may have put itself in instance through Open; that reference must not be cleared
  // by an older one.
  if (instance.get() == this) instance.reset();
}

void LootBox::RemapRefs(const RefRemapper& r) {
  r(chest); r(top); r(content);
  for (int i = 0; i < 3; ++i) {
    r(loot[i]); r(cards[i]); r(lootp[i]); r(cardsp[i]);
  }
  r(customerName); r(customerNameP); r(levelupOrders); r(levelupOrdersP);
  r(customerNameObj); r(customerNamePObj); r(tap); r(_customer); r(board_);
}

}  // namespace mc
