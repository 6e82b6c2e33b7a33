// Customer card: orders, matching marks, the complete button and its looks.
#include "game/customers/customer_slot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/board/game_field.h"
#include "game/ui/screen_util.h"
#include "game/board/tile.h"
#include "game/common/links.h"
#include "game/customers/customers.h"
#include "game/customers/order_rules.h"
#include "game/customers/sprite_character.h"
#include "game/services/backend.h"

namespace mc {

// Runs one customer's order card: the wanted items, the marks on those that can be served, the
// reward and the card's looks. An order, its place and its mark share one index across orders,
// slots and checks_, and a mark's active flag is the record that the item is served. Once every
// order is marked, the card turns ready through animateColor, offers its button and moves forward
// in the row. Completion sets hide; Update then drives the fade, whose end calls evOnHide.
void CustomerSlot::RemapRefs(const RefRemapper& r) {
  r(character); r(orders); r(slots); r(completeOrder); r(portrait); r(reward); r(rewardFrame);
  r(orderback); r(slotContainer); r(ordersFrame); r(coinIcon); r(coinSlot); r(xpIcon); r(locked);
  r(lvlObject); r(frame); r(framegold); r(framevip); r(checks_);
}

namespace {
CanvasGroup* GroupOf(const Ref<GameObject>& o) { return o ? o->GetComponent<CanvasGroup>() : nullptr; }

// The board tutorial runs: its window is up or its step is not done.
bool TutorialRunning(const GameField& gf) {
  return IsShown(gf.tutorialWindow.get()) || gf.TutorialStep() != -1;
}
}  // namespace

// ------------------------------------------------------------------ orders

GameObject* CustomerSlot::Check(std::size_t i) const {
  // Rebuilt when the number of places changes; exchanging a place at the same count keeps the old
  // entry. A place without a "check" child gets an empty entry, so the indexes stay aligned.
  if (checks_.size() != slots.size()) {
    checks_.clear();
    for (const auto& s : slots) checks_.emplace_back(s ? s->FindChild("check") : nullptr);
  }
  return i < checks_.size() ? checks_[i].get() : nullptr;
}

void CustomerSlot::WireOrderPlace(GameField& gf, std::size_t i, Tile* item) {
  GameObject* place = slots[i].get();
  auto* button = place->GetComponent<Button>();
  if (!button) return;
  Ref<GameField> board(&gf);
  // The name is copied, so a later press does not depend on the item still existing.
  const std::string name = item->gameObject()->name;
  Wire(button, [board, name] {
    GameField* f = board.get();
    if (!f || TutorialRunning(*f)) return;
    f->ShowInfo(name);
    if (Backend::GetInt("DeveloperMode", 0) == 1) f->AddItem(name, false);
  });
}

// Adds one item per call, either the forced one or a random candidate, and its price to the
// reward. The names already ordered are handed to the candidate search.
void CustomerSlot::Order(GameField& gf, Tile* forceOrder) {
  // Cancels a fade-out even if no item can be added below.
  hide = false;
  const int lvl = Backend::GetInt("Lvl", 0);
  const int loc = Backend::GetInt(gf.boardPrefix + "Location", 0);
  const int step = Backend::RemoteGetInt(gf.boardConfig + "CustomerPriceIncrease", 1);
  std::vector<OrderCandidate> candidates;
  if (forceOrder) {
    // A forced item is priced by value times step: a value of 15 with a step of 2 pays 30.
    candidates.push_back({forceOrder, step * OrderValue(gf, forceOrder->gameObject()->name, lvl, loc)});
  } else {
    std::vector<std::string> ordered;
    ordered.reserve(orders.size());
    for (auto& o : orders)
      if (o) ordered.push_back(o->gameObject()->name);
    candidates = OrderCandidates(gf, lvl, loc, step, ordered);
  }
  // With every place taken or nothing to pick, the card stays as it is. This also keeps slots[i]
  // below within range.
  if (candidates.empty() || orders.size() >= slots.size()) return;
  const OrderCandidate& pick = candidates[Random::Range(0, static_cast<int>(candidates.size()))];
  const std::size_t i = orders.size();
  if (GameObject* place = slots[i].get()) {
    place->SetActive(true);
    if (GameObject* icon = place->FindChild("icon"))
      ShowPicture(icon->GetComponent<Image>(), PictureOf(pick.item));
    // A mark left on this place would count the new item as served at once.
    SetShown(Check(i), false);
    WireOrderPlace(gf, i, pick.item);
  }
  orders.emplace_back(pick.item);
  // Stored without the character's multiplier; GetReward applies it on each call, so a level
  // gained meanwhile raises the reward of a standing order.
  _reward += pick.price;
}

int CustomerSlot::GetReward() const {
  const float m = character ? character->GetRewardMultiplier() : 1.0f;
  // The cast drops the fraction: 15 × 1.5 = 22.5 pays 22.
  return static_cast<int>(static_cast<float>(_reward) * m);
}

// Asks only whether the item is wanted. An order that is already marked still counts, unlike in
// Serve.
bool CustomerSlot::CanServe(const std::string& itemName) const {
  for (const auto& o : orders)
    if (o && o->gameObject()->name == itemName) return true;
  return false;
}

bool CustomerSlot::CanServe(const Tile* tile) const {
  if (!tile || tile->InBubble()) return false;
  return CanServe(tile->gameObject()->name);
}

// Marks one place per call. If the item is ordered twice, the first call marks the first place,
// the second call passes over it to the other, and a third returns false.
bool CustomerSlot::Serve(const std::string& itemName) {
  for (std::size_t i = 0; i < orders.size(); ++i) {
    if (!orders[i] || orders[i]->gameObject()->name != itemName) continue;
    GameObject* check = Check(i);
    if (!check || check->activeSelf()) continue;
    check->SetActive(true);
    return true;
  }
  return false;
}

bool CustomerSlot::Serve(const Tile* tile) { return tile && Serve(tile->gameObject()->name); }

// Despite the name, the orders and the reward stay. It undoes readiness: the tint, the button's
// action and the marks, which the next Match sets again from its flags.
void CustomerSlot::ClearOrders() {
  animateColor = false;
  if (completeOrder)
    if (auto* b = completeOrder->GetComponent<Button>()) b->RemoveAllListeners();
  for (Image* img : {frame.get(), framegold.get(), orderback.get(), framevip.get()})
    if (img) img->color = Color::White();
  for (std::size_t i = 0; i < slots.size(); ++i) SetShown(Check(i), false);
}

int CustomerSlot::CheckedCount() const {
  int n = 0;
  // activeSelf looks at the mark's own flag, so the count holds even when a parent of the card is
  // inactive.
  for (std::size_t i = 0; i < orders.size(); ++i)
    if (GameObject* c = Check(i); c && c->activeSelf()) ++n;
  return n;
}

bool CustomerSlot::IsStoryCard() const { return character && character->collectable; }

void CustomerSlot::WireComplete(GameField& gf) {
  auto* b = completeOrder ? completeOrder->GetComponent<Button>() : nullptr;
  if (!b) return;
  // The button's action may outlive the card or the board, so it holds references and checks both.
  Ref<CustomerSlot> self(this);
  Ref<GameField> board(&gf);
  Wire(b, [self, board] {
    CustomerSlot* card = self.get();
    GameField* f = board.get();
    if (!card || !f) return;
    card->Happy();
    // Removed before the order is completed, so that a second tap cannot complete it again.
    if (auto* button = card->completeOrder ? card->completeOrder->GetComponent<Button>() : nullptr)
      button->RemoveAllListeners();
    if (auto* c = f->GetComponent<Customers>()) c->CompleteOrder(*card);
  });
}

void CustomerSlot::MoveToReadyCards() {
  GameObject* row = gameObject()->parent();
  if (!row) return;
  // Story cards first, then the ready cards in the order they already stand
  // in, so that two ready cards never trade places (and their buttons never
  // jump under the finger) from one matching pass to the next.
  int story = 0, readyBefore = 0;
  // Example for an ordinary card at index 4, with a story card at 1, a ready card at 2 and an
  // unready one at 3: story is 1 and readyBefore is 1, so it moves to 1 + 1 + 1 = 3, just behind
  // the ready card.
  const int self = gameObject()->GetSiblingIndex();
  for (std::size_t i = 0; i < row->childCount(); ++i) {
    GameObject* child = row->GetChild(i);
    if (child == gameObject()) continue;
    auto* other = child->GetComponent<CustomerSlot>();
    if (!other) continue;
    if (other->IsStoryCard()) {
      ++story;
    } else if (!IsStoryCard() && other->animateColor && static_cast<int>(i) < self) {
      ++readyBefore;
    }
  }
  // The leading 1 keeps index 0 of the row out of the cards' ordering.
  const int at = 1 + story + readyBefore;
  if (self != at) gameObject()->SetSiblingIndex(at);
}

// Evaluates the marks that Serve has set, whereas Match sets the marks itself from a list.
bool CustomerSlot::CheckOrderComplete(GameField& gf) {
  SetShown(completeOrder, false);
  // Without this, zero marks would equal zero orders and an empty card would count as complete.
  if (orders.empty()) return false;
  if (CheckedCount() != static_cast<int>(orders.size())) return false;
  animateColor = true;
  SetShown(completeOrder, true);
  WireComplete(gf);
  // Ready cards come first after the story cards.
  MoveToReadyCards();
  gf.moveCustomersArea = 2;
  return true;
}

// Brings the card in line with one flag per order, so repeating it with the same flags is
// harmless. Orders beyond the end of `served` count as not served, and objects are switched only
// when their state differs.
bool CustomerSlot::Match(GameField& gf, const std::vector<char>& served) {
  const bool wasReady = animateColor;
  int checked = 0;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const bool want = i < orders.size() && i < served.size() && served[i];
    GameObject* check = Check(i);
    if (check && check->activeSelf() != want) check->SetActive(want);
    // A place without a mark object cannot be counted, so an order standing there keeps the card
    // from becoming ready.
    checked += want && check;
  }
  const bool ready = !orders.empty() && checked == static_cast<int>(orders.size());
  auto* button = completeOrder ? completeOrder->GetComponent<Button>() : nullptr;
  if (!ready) {
    if (wasReady || (button && button->listenerCount())) ClearOrders();
    if (completeOrder && completeOrder->activeSelf()) completeOrder->SetActive(false);
    return false;
  }
  // Still ready: the button keeps its one action.
  if (!wasReady || !button || button->listenerCount() != 1) WireComplete(gf);
  // This flag is more than a colour effect: it tells the next Match that the card was ready, and
  // other cards read it when they work out their own position.
  animateColor = true;
  if (completeOrder && !completeOrder->activeSelf()) completeOrder->SetActive(true);
  MoveToReadyCards();
  gf.moveCustomersArea = 2;
  return true;
}

// Only records the wish; the fade itself happens in Update. A second call before it ends replaces
// the callback.
void CustomerSlot::StartFadeOut(std::function<void()> onHide) {
  evOnHide = std::move(onHide);
  hide = true;
}

void CustomerSlot::CompleteOrder(std::function<void()> onHide) {
  StartFadeOut(std::move(onHide));
  if (character) character->CompleteOrder();
}

// Falls back from the icon to its place, and from a missing place or an index out of range to the
// card itself.
Vec3 CustomerSlot::OrderPlacePosition(std::size_t i) const {
  GameObject* place = i < slots.size() ? slots[i].get() : nullptr;
  if (!place) return gameObject()->position();
  GameObject* icon = place->FindChild("icon");
  return icon ? icon->position() : place->position();
}

float CustomerSlot::Width() const {
  auto* rt = GetComponent<RectTransform>();
  return rt ? rt->size.x : 0;
}

// --------------------------------------------------------------- lifecycle

void CustomerSlot::Awake() {
  SetShown(xpIcon, false);
  if (portrait) portrait->gameObject()->SetActive(false);
  // Places start hidden, and Order shows each one as it fills it.
  for (auto& s : slots) SetShown(s, false);
  if (CanvasGroup* g = GroupOf(slotContainer)) g->alpha = 0;
}

void CustomerSlot::Start() {
  SetShown(locked, false);
  // The reward's picture says what the order pays.
  if (coinIcon && character)
    if (auto* img = coinIcon->GetComponent<Image>(); img && character->currency == "star" && xpIcon)
      if (auto* star = xpIcon->GetComponent<Image>()) img->sprite = star->sprite;
  if (portrait) {
    portrait->gameObject()->SetActive(true);
    if (character && !character->idle.empty()) portrait->sprite = character->idle.front();
  }
  // Matches the zero opacity set in Awake; Fade then grows scale and opacity together.
  if (slotContainer) slotContainer->localScale = {0, 0, 1};
  if (IsStoryCard() && portrait) {
    auto* b = portrait->GetComponent<Button>();
    // Story portraits act as buttons, so one is added if the object has none, and raycastTarget
    // lets the picture receive presses.
    if (!b) b = portrait->gameObject()->AddComponent<Button>();
    portrait->raycastTarget = true;
    Wire(b, [] {
      GameField* f = GameField::instance.get();
      if (!f || IsShown(f->tutorialWindow.get()) || !links::story) return;
      Ref<GameField> board(f);
      // The callback can run after the board is gone, hence the reference instead of the pointer.
      links::story->ShowTasks([board] {
        if (GameField* g = board.get())
          if (auto* c = g->GetComponent<Customers>()) c->ApplyStar();
      });
    });
  }
}

void CustomerSlot::Update() {
  const float dt = Time::deltaTime();
  if (animateColor) {
    // a swings between 0.5 and 0.8. Green stays at 1, so the frames pulse between a stronger and a
    // paler green.
    const float a = 0.5f + 0.3f * std::fabs(std::sin(2 * static_cast<float>(Time::time())));
    for (Image* img : {frame.get(), framegold.get(), orderback.get(), framevip.get()})
      if (img) img->color = Color(a, 1, a, 1);
  }
  for (Image* img : {framegold.get(), framevip.get(), frame.get()})
    if (img && img->gameObject()->activeSelf()) img->gameObject()->SetActive(false);
  if (lvlObject && lvlObject->activeSelf()) lvlObject->SetActive(false);
  const int r = GetReward();
  // The text is rebuilt only when the amount changes, which includes a change of the multiplier.
  if (r != shownReward_) {
    shownReward_ = r;
    std::string label = "+";
    label += std::to_string(r);
    SetText(reward, label);
  }
  if (portrait && character) {
    const auto& pics = happy ? character->happy : character->idle;
    if (!pics.empty() && portrait->sprite != pics.front()) portrait->sprite = pics.front();
  }
  const bool regular = character && !character->collectable;
  if (rewardFrame && rewardFrame->activeSelf() != regular) rewardFrame->SetActive(regular);
  const float n = static_cast<float>(orders.size());
  // The card widens by kOrderWidth per order, and with no orders it keeps kBaseWidth.
  if (auto* rt = GetComponent<RectTransform>()) rt->size = {kOrderWidth * n + kBaseWidth, kHeight, 0};
  if (ordersFrame)
    if (auto* rt = ordersFrame->GetComponent<RectTransform>())
      rt->size = {kOrderWidth * n + kFrameMargin, kFrameHeight, 0};
  // Must stay last: the callback it may run can destroy this card.
  Fade(dt);
}

void CustomerSlot::Fade(float dt) {
  CanvasGroup* card = GetComponent<CanvasGroup>();
  CanvasGroup* frames = GroupOf(ordersFrame);
  CanvasGroup* container = GroupOf(slotContainer);
  if (hide) {
    const bool story = IsStoryCard();
    // A story card fades only its orders frame and stays in the row; other cards fade as a whole.
    CanvasGroup* g = story ? frames : card;
    // An ordinary card already at 0 is finished. A story card passes even at 0, because its frames
    // may be invisible already and the callback still has to run.
    if (g && (!story || g->alpha > 0)) {
      // Opacity falls by 2 per second, so a full fade takes half a second.
      g->alpha = std::max(0.0f, g->alpha - 2 * dt);
      if (g->alpha <= 0 && evOnHide) {
        // Moved out and cleared before the call, so it runs once and nothing of the card is
        // touched afterwards.
        auto ev = std::move(evOnHide);
        evOnHide = nullptr;
        ev();
        return;  // the card may be gone now
      }
    }
  } else {
    if (container) container->alpha = std::min(1.0f, container->alpha + 2 * dt);
    if (frames) {
      // With no orders the frame fades away, and it returns once an item is ordered.
      frames->alpha = orders.empty() ? std::max(0.0f, frames->alpha - 2 * dt)
                                     : std::min(1.0f, frames->alpha + 2 * dt);
    }
  }
  // Scale follows opacity and is written only when that changed: at 0.5 the frame has half its
  // size.
  if (frames && frames->alpha != framesAlpha_) {
    framesAlpha_ = frames->alpha;
    ordersFrame->localScale = {framesAlpha_, framesAlpha_, 1};
  }
  if (container && container->alpha != containerAlpha_) {
    containerAlpha_ = container->alpha;
    // Ends slightly enlarged, at 1.1 for full opacity; at 0.5 it is 0.55.
    const float s = 1.1f * containerAlpha_;
    slotContainer->localScale = {s, s, 1};
  }
}

}  // namespace mc
