// Order completion: taking the items, the reward, the flights, the fade-out;
// what follows a mission step; the star, the case reward and the wow.
#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/adverts/ad_manager.h"
#include "game/adverts/ad_schedule.h"
#include "game/board/game_field.h"
#include "game/ui/message_box.h"
#include "game/ui/screen_util.h"
#include "game/board/tile.h"
#include "game/board/tile_move.h"
#include "game/board/tutorial.h"
#include "game/common/links.h"
#include "game/customers/customer_slot.h"
#include "game/customers/customers.h"
#include "game/customers/sprite_character.h"
#include "game/board/top_bar.h"
#include "game/services/backend.h"
#include "game/services/new_version.h"

namespace mc {

namespace {
// Serves a customer card: matches each order to a board item of its own, pays the reward into the
// store, then plays the flights that end with the card fading out and the row refilled.
// CompleteOrder does the stored work in one call. What follows is a chain of callbacks, FlyItem to
// RewardFlights to CardHidden, which carries the paid amounts so that the counters are released as
// things land. The callbacks hold Refs and test them, since card, board or row may be gone by
// then. A landed star leads through the story's tasks window to ApplyStar.
bool PaysStar(const CustomerSlot& card) {
  return card.xpIcon && card.character && card.character->currency == "star";
}
bool PaysGems(const CustomerSlot& card) { return card.character && card.character->currency == "coin"; }

// Falls back to the board's own position, so a flight has a target even when the counter's label
// is not set.
Vec3 CounterAt(const Ref<Text>& label, const GameField& f) {
  return label ? label->gameObject()->position() : f.gameObject()->position();
}

TileMove* Mover(GameObject* o) {
  auto* m = o->GetComponent<TileMove>();
  return m ? m : o->AddComponent<TileMove>();
}
}  // namespace

void Customers::CompleteOrder(CustomerSlot& slot) {
  GameField* f = Field();
  // A card already being served or hidden is refused, so a second press cannot take items or pay
  // again.
  if (!f || slot.completing || slot.hide) return;
  // Every order needs a board item of its own before anything is taken.
  std::vector<Tile*> picks;
  picks.reserve(slot.orders.size());
  for (const auto& order : slot.orders) {
    std::vector<Tile*> found;
    for (int i = 0; i < GameField::kCells; ++i) {
      Tile* t = f->TileAt(i);
      if (!t || t->InBubble() || !order || t->gameObject()->name != order->gameObject()->name) continue;
      // An item picked for an earlier order is passed over. Two orders of the same name therefore
      // need two such items; with only one on the board the second order finds nothing and the
      // whole completion stops.
      if (std::find(picks.begin(), picks.end(), t) != picks.end()) continue;
      found.push_back(t);
    }
    if (found.empty()) {
      Log::Info("Customers: the order of " +
                (slot.character ? slot.character->gameObject()->name : std::string("a card")) +
                " is no longer on the board; nothing taken");
      // Nothing has been taken or paid up to here, so leaving is harmless; the card only loses its
      // ready state and a new matching is requested.
      slot.happy = false;
      f->SetUpdateOrders();
      return;
    }
    picks.push_back(found[Random::Range(0, static_cast<int>(found.size()))]);
  }
  if (picks.empty()) return;
  Wow();
  if (f->TutorialStep() == 6) {
    Tutorial::Close(false);
    Backend::SetInt("Tutorial", 7);
    for (const Ref<GameObject>* o : {&f->shop, &f->topUI, &f->map, &f->inventory, &f->storage, &f->infoWindow})
      SetShown(*o, true);
    f->UpdateInventory();
  }
  // Must be set before SaveRow below, which leaves out cards being completed; otherwise the served
  // card would be stored as still waiting.
  slot.completing = true;
  const Paid paid = PayReward(slot);
  for (std::size_t i = 0; i < picks.size(); ++i) {
    Tile* item = picks[i];
    f->DetachToBoard(item);
    // The board drops the item before it is saved, while the object itself lives on until its
    // flight lands and destroys it.
    f->ForgetTile(item);
    item->enabled = false;
    item->moving = false;
    f->HideSelection();
    f->UpdateInfo(nullptr);
    f->Vibrate(true);
    f->Sfx("order");
    FlyItem(slot, item, i, paid);
  }
  // What a restart finds must already be the served state.
  f->Save();
  SaveRow();
  f->SetUpdateOrders();
}

// Without a board or a character nothing is stored and zero amounts come back, so the later
// releases have no effect on the totals.
Customers::Paid Customers::PayReward(CustomerSlot& card) {
  GameField* f = Field();
  SpriteCharacter* c = card.character.get();
  if (!f || !c) return {};
  const std::string& bp = f->boardPrefix;
  const int stars = PaysStar(card) ? 1 : 0;
  const int gems = PaysGems(card) ? card.GetReward() : 0;
  if (stars) Backend::SetInt(bp + "Coins", Backend::GetInt(bp + "Coins", 0) + stars);
  // Gems have one key on every board (an event's keys go with the event).
  if (gems) Backend::SetInt("Gems", Backend::GetInt("Gems", 0) + gems);
  // The store already has the new totals, so the bar holds the same amounts back and each must be
  // released later. With 50 gems and a reward of 8 the store reads 58 while the counter stays at
  // 50 until the landing.
  if (auto* bar = f->GetComponent<TopBar>()) bar->Hold(stars, gems);
  Backend::SetInt(bp + "OrderId", Backend::GetInt(bp + "OrderId", 0) + 1);
  ReportQuest(card, "done");
  c->CompleteOrder();
  return {stars, gems};
}

void Customers::Release(Paid paid) {
  GameField* f = Field();
  if (auto* bar = f ? f->GetComponent<TopBar>() : nullptr) bar->Release(paid.stars, paid.gems);
}

void Customers::FlyItem(CustomerSlot& card, Tile* item, std::size_t i, Paid paid) {
  GameObject* obj = item->gameObject();
  Ref<CustomerSlot> target(&card);
  Ref<Customers> self(this);
  Ref<GameObject> flown(obj);
  Mover(obj)->Move(card.OrderPlacePosition(i), [self, target, flown, i, paid] {
    if (GameObject* o = flown.get()) GameObject::Destroy(o);
    // Each landing destroys its own item, but only the first order's item starts the reward; a
    // card with three orders would otherwise send it three times.
    if (i != 0) return;
    Customers* c = self.get();
    if (!c) return;
    if (CustomerSlot* t = target.get()) {
      c->RewardFlights(*t, paid);
    } else {
      c->Release(paid);  // the card went (its mission ended): nothing flies, the counters catch up
    }
  }, 0.1f, 1);
}

void Customers::RewardFlights(CustomerSlot& card, Paid paid) {
  GameField* f = Field();
  if (!f) return;
  f->Vibrate(true);
  Ref<Customers> self(this);
  Ref<GameField> board(f);
  if (paid.stars) {
    GameObject* copy = GameObject::Instantiate(*card.xpIcon, f->gameObject());
    // The copy hangs under the board, not the card, so it takes the icon's world scale; the card's
    // parents no longer scale it.
    const Vec3 scale = card.xpIcon->lossyScale();
    copy->SetPosition(card.portrait ? card.portrait->gameObject()->position() : card.gameObject()->position());
    copy->localScale = scale;
    if (card.portrait) card.portrait->gameObject()->SetActive(false);
    TileMove* m = Mover(copy);
    m->minScale = 2 * scale.x;
    Ref<GameObject> flown(copy);
    m->Move(CounterAt(f->coinsLabel, *f), [flown, board, paid] {
      if (GameObject* o = flown.get()) GameObject::Destroy(o);
      GameField* g = board.get();
      if (!g) return;
      // Only the star is released here. The gems have their own flight or release, so the two
      // counters catch up independently.
      if (auto* bar = g->GetComponent<TopBar>()) bar->Release(paid.stars, 0);
      if (!links::story) return;  // no story: the star waits in the counter
      links::story->ShowTasks([board] {
        if (GameField* h = board.get())
          if (auto* c = h->GetComponent<Customers>()) c->ApplyStar();
      });
    }, 2, 1);
  }
  if (!card.coinIcon) {
    // Nothing flies to the gems: the card leaves at once.
    Release({0, paid.gems});
    Ref<CustomerSlot> target(&card);
    card.StartFadeOut([self, target] {
      if (self && target) self->CardHidden(*target, nullptr);
    });
    return;
  }
  GameObject* icon = card.coinIcon.get();
  GameObject* copy = GameObject::Instantiate(*icon, icon->parent());
  copy->localPosition = icon->localPosition;
  copy->localScale = icon->localScale;
  SetShown(card.coinSlot, false);
  // Moved under the board with its world placement kept, the copy no longer fades or disappears
  // with the card.
  copy->SetParent(f->gameObject(), true);
  const bool gems = PaysGems(card);
  const int amount = paid.gems;
  if (gems) {
    SetShown(copy->FindChild("fx"), true);
  } else if (auto* img = copy->GetComponent<Image>()) {
    // An order that pays no gems still sends the copy, unseen, because its landing is what starts
    // the card's fade-out.
    img->enabled = false;
  }
  Ref<GameObject> flown(copy);
  Ref<CustomerSlot> target(&card);
  Mover(copy)->Move(CounterAt(f->gemsLabel, *f), [self, board, target, flown, amount] {
    GameField* g = board.get();
    if (g)
      if (auto* bar = g->GetComponent<TopBar>()) bar->Release(0, amount);
    CustomerSlot* t = target.get();
    // With the card gone there is no fade-out to hand the copy to, so it is destroyed here;
    // normally CardHidden does that.
    if (!t) {
      if (GameObject* o = flown.get()) GameObject::Destroy(o);
      return;
    }
    if (t->coinIcon)
      if (auto* img = t->coinIcon->GetComponent<Image>()) img->enabled = false;
    t->StartFadeOut([self, target, flown] {
      if (self && target) self->CardHidden(*target, flown.get());
    });
  }, 1.5f, 1);
}

// The order matters: the served card leaves, the row is refilled, and only then is it stored, so
// the newcomers are in the stored row.
void Customers::CardHidden(CustomerSlot& card, GameObject* coinCopy) {
  if (coinCopy) GameObject::Destroy(coinCopy);
  DestroyCard(&card);
  UpdateCustomers();
  SaveRow();
  if (GameField* f = Field()) {
    f->UpdateInfo(nullptr);
    f->SetUpdateOrders();
  }
}

void Customers::NextOrder() {
  GameField* f = Field();
  if (!f) return;
  UpdateCustomers();
  f->SetUpdateOrders();
  const int orderId = Backend::GetInt("OrderId", 0);
  // Only a ready advert ends the rule here; without one the review request
  // still gets its turn.
  if (orderId >= Backend::AdOrder && AdSchedule::CanShowAd() && AdManager::IsAdReady("video")) {
    AdManager::ShowAd("video", nullptr);
    return;
  }
  if (orderId >= Backend::ReviewOrder && Backend::GetInt("Review", 0) == 0) {
    // Stored before the window opens, so the request is made once whatever the player answers.
    Backend::SetInt("Review", 1);
    MessageBox::Open("title", "review", [] { NewVersion::GoToStore(); }, true);
  }
}

void Customers::ApplyStar() {
  GameField* f = Field();
  if (!f) return;
  if (f->map)
    if (auto* b = f->map->GetComponent<Button>()) b->Click();
  links::story->NextMission();
}

// The 20 is the fallback for when the remote configuration gives no value.
int Customers::GetCaseReward() const { return Backend::RemoteGetInt("CaseReward", 20); }

// Draws one of the board's hidden wow objects at random. Those still animating are active and so
// left out; when all are showing, this order gets none.
void Customers::Wow() {
  GameField* f = Field();
  if (!f) return;
  std::vector<GameObject*> hidden;
  for (auto& w : f->vowels)
    if (w && !w->activeSelf()) hidden.push_back(w.get());
  if (hidden.empty()) return;
  GameObject* wow = hidden[Random::Range(0, static_cast<int>(hidden.size()))];
  wow->SetAsLastSibling();
  wow->SetActive(true);
  StartRoutine(AnimateWow(Ref<GameObject>(wow)));
}

Routine Customers::AnimateWow(Ref<GameObject> wow) {
  float t = 0;
  while (true) {
    // Looked up anew on each pass, because the object may be destroyed while the routine waits.
    GameObject* o = wow.get();
    if (!o) co_return;
    auto* g = o->GetComponent<CanvasGroup>();
    if (!g) g = o->AddComponent<CanvasGroup>();
    const float s = 0.5f + 1.5f * t;
    o->localScale = {s, s, 1};
    g->alpha = t < 0.3f ? t / 0.3f : (t > 0.9f ? (1 - t) / 0.1f : 1.0f);
    if (t >= 1) {
      o->SetActive(false);
      co_return;
    }
    co_await FixedStep();
    // Capped at 1 so the last pass ends on alpha 0 exactly, before the object is deactivated and
    // can be drawn again by Wow.
    t = std::min(1.0f, t + Time::fixedDeltaTime);
  }
}

}  // namespace mc
