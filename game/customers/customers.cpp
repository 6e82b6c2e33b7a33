// Customers row: choosing and placing characters, the stored row, matching,
// layout and scrolling.
#include "game/customers/customers.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/text_util.h"
#include "game/board/game_field.h"
#include "game/board/merge_hints.h"
#include "game/ui/screen_util.h"
#include "game/board/tile.h"
#include "game/common/links.h"
#include "game/common/singleton.h"
#include "game/customers/customer_slot.h"
#include "game/customers/order_rules.h"
#include "game/customers/sprite_character.h"
#include "game/services/backend.h"
#include "game/services/game_events.h"

namespace mc {

namespace {
// Splits at `sep` keeping empty pieces, so that a field keeps its place.
std::vector<std::string_view> Fields(std::string_view s, char sep) {
  // An empty input still gives one empty piece, so callers may read element 0 without checking.
  // "a,,b" gives "a", "" and "b", and a trailing separator adds an empty last piece. The pieces
  // are views into `s` and must not outlive it.
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start <= s.size()) {
    std::size_t end = s.find(sep, start);
    if (end == std::string_view::npos) end = s.size();
    out.push_back(s.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// A story runner answers the story's link.
bool StoryRunnerPresent() { return static_cast<bool>(links::story); }
}  // namespace

// ------------------------------------------------------------ lifecycle

void Customers::Awake() {
  // A duplicate stops before binding the link, and OnDestroy leaves early for it too, so its
  // destruction cannot unbind the instance that holds the link.
  duplicate_ = !ClaimInstance(instance, this);
  if (duplicate_) return;
  links::customers.Bind(this, this);
}

void Customers::OnDestroy() {
  if (duplicate_) return;
  links::customers.Unbind(this);
  if (instance.get() == this) instance.reset();
}

GameField* Customers::Field() const {
  // An assigned board wins; otherwise the GameField on this same object is used. The result may be
  // null, which callers check for.
  if (board) return board.get();
  return GetComponent<GameField>();
}

void Customers::EnsureSetUp() {
  if (setUp_) return;
  // Set before any work so the setup runs once. InitCustomers sets it as well, so a row set up
  // from elsewhere first is not set up again by the next Tick.
  setUp_ = true;
  if (StoryRunnerPresent()) return;
  // Without a story nothing loads a chapter: the board sets its row up itself.
  Log::Info("Customers: no story runner; the board sets up its customers");
  GameField* f = Field();
  if (f && f->TutorialStep() != -1) {
    // The tutorial's first customer is the story's; without one it cannot run.
    Log::Info("Customers: no story to bring the tutorial's first customer; tutorial skipped");
    f->CompleteTutorial();
  }
  InitCustomers();
}

void Customers::Tick() {
  // Setup comes first so the later steps have a row. Drag runs before the layout, which then
  // corrects the scroll limit for the current width, and the automatic scroll comes last because a
  // drag cancels its timer.
  EnsureSetUp();
  FollowBoardFade();
  Drag();
  UpdateCustomersArea();
  MoveCustomersArea();
}

void Customers::FollowBoardFade() {
  // The row is part of the board: it fades out with it in location mode.
  GameField* f = Field();
  GameObject* view = f && f->customersArea ? f->customersArea->parent() : nullptr;
  if (!view || !f->fieldCG) return;
  GameObject* area = f->fieldCG->gameObject();
  // The active state is compared first so that SetActive is called only on a real change, although
  // this runs on every tick.
  if (view->activeSelf() != area->activeSelf()) view->SetActive(area->activeSelf());
  auto* g = view->GetComponent<CanvasGroup>();
  if (!g) g = view->AddComponent<CanvasGroup>();
  g->alpha = f->fieldCG->alpha;
}

// ---------------------------------------------------------------- lookups

std::vector<CustomerSlot*> Customers::Cards() const {
  // The result is a snapshot in row order, so callers can move or destroy cards while looping over
  // it. Children without a CustomerSlot are left out, while inactive cards are included.
  std::vector<CustomerSlot*> out;
  GameField* f = Field();
  if (!f || !f->customersArea) return out;
  for (const auto& child : f->customersArea->children())
    if (auto* card = child->GetComponent<CustomerSlot>()) out.push_back(card);
  return out;
}

SpriteCharacter* Customers::FindCharacter(const std::string& name) const {
  GameField* f = Field();
  if (!f) return nullptr;
  std::vector<SpriteCharacter*> all;
  for (const auto& ref : f->characters) {
    SpriteCharacter* c = SpriteCharacter::Of(ref.get());
    if (!c) continue;
    // An exact name wins at once. Otherwise a random character of this board is returned, possibly
    // a collectable one or one already on the row, so callers must check the result. Null comes
    // back only without a board or without characters.
    if (c->gameObject()->name == name) return c;
    all.push_back(c);
  }
  if (all.empty()) {
    Log::Warn("Customers: no character \"" + name + "\" and no characters on this board");
    return nullptr;
  }
  return all[Random::Range(0, static_cast<int>(all.size()))];
}

bool Customers::AlreadyHaveCustomerOnBoard(const SpriteCharacter* c) const {
  if (!c) return false;
  // Cards are compared by character object, not by name. A null character counts as not on the
  // row.
  for (CustomerSlot* card : Cards())
    if (card->character.get() == c) return true;
  return false;
}

SpriteCharacter* Customers::FindUnusedCharacter2(bool collectable) const {
  GameField* f = Field();
  if (!f) return nullptr;
  // In this chapter the search for regular characters finds nobody, so UpdateCustomers can get a
  // regular customer only from the BasicCustomers list.
  if (!collectable && links::story->ChapterId() == "chapter00") return nullptr;
  std::vector<SpriteCharacter*> free;
  for (const auto& ref : f->characters) {
    SpriteCharacter* c = SpriteCharacter::Of(ref.get());
    if (!c || c->collectable != collectable || AlreadyHaveCustomerOnBoard(c)) continue;
    // A story character without a next order is not offered; otherwise UpdateCustomers would see a
    // story customer waiting that it cannot place.
    if (collectable && !c->GetNextOrder(*f)) continue;
    free.push_back(c);
  }
  if (free.empty()) return nullptr;
  return free[Random::Range(0, static_cast<int>(free.size()))];
}

bool Customers::AvailableOnCurrentLocation(const SpriteCharacter* c) const {
  GameField* f = Field();
  // The location limits a character only when the drop is determined, the board has a customer
  // list and the character has a prefix. In every other case, including a location outside the
  // list, the character counts as available.
  if (!f || !c || !f->determinatedDrop || f->boardCustomers.empty() || c->prefix.empty()) return true;
  const int loc = f->BoardLocation();
  if (loc < 0 || loc >= static_cast<int>(f->boardCustomers.size())) return true;
  return text::Contains(f->boardCustomers[loc], c->prefix);
}

int Customers::GetCustomersCount(bool collectable) const {
  int n = 0;
  for (CustomerSlot* card : Cards())
    if (card->character && card->character->collectable == collectable) ++n;
  return n;
}

int Customers::OrderValue(const std::string& name) const {
  GameField* f = Field();
  if (!f) return 0;
  return mc::OrderValue(*f, name, Backend::GetInt("Lvl", 0), f->BoardLocation());
}

const std::vector<const std::string*>& Customers::WantedNames() const {
  // The list is gathered at most once per frame. Code that adds or removes cards sets wantedFrame_
  // to -1 to force a new gathering; without that, callers later in the same frame would see the
  // old orders.
  if (wantedFrame_ == Time::frameCount()) return wanted_;
  wantedFrame_ = Time::frameCount();
  wanted_.clear();
  for (CustomerSlot* card : Cards()) {
    // The items of a completing card are already taken, so its orders no longer make board items
    // wanted.
    if (card->completing) continue;
    for (const auto& o : card->orders) {
      if (!o) continue;
      const std::string& n = o->gameObject()->name;
      // Names are compared as text, so two cards ordering the same item give one entry. The list
      // holds pointers to the templates' own names, not copies.
      if (std::none_of(wanted_.begin(), wanted_.end(), [&](const std::string* w) { return *w == n; }))
        wanted_.push_back(&n);
    }
  }
  return wanted_;
}

bool Customers::IsOrdered(const Tile* item) const {
  // An item in a bubble cannot serve an order; UpdateOrders leaves such items out of its count in
  // the same way.
  if (!item || item->InBubble()) return false;
  const std::string& n = item->gameObject()->name;
  for (const std::string* w : WantedNames())
    if (*w == n) return true;
  return false;
}

// ----------------------------------------------------------------- cards

CustomerSlot* Customers::CreateCard(SpriteCharacter* c) {
  // The row is about to change, so the names gathered for this frame are dropped.
  wantedFrame_ = -1;
  GameField* f = Field();
  if (!f || !c) return nullptr;
  if (!f->customerSlot || !f->customersArea) {
    Log::Warn("Customers: no card template or no row; " + c->gameObject()->name + " not placed");
    return nullptr;
  }
  // The card starts without orders. The caller must add at least one or destroy the card again, as
  // UpdateCustomers and RestoreCustomers do.
  GameObject* obj = GameObject::Instantiate(*f->customerSlot, f->customersArea.get());
  obj->name = c->gameObject()->name;  // one card per character: its path names it
  obj->SetActive(true);
  obj->localScale = Vec3::One();
  auto* card = obj->GetComponent<CustomerSlot>();
  if (!card) {
    Log::Warn("Customers: the card template has no CustomerSlot");
    GameObject::DestroyImmediate(obj);
    return nullptr;
  }
  // Set before the card is handed out, because counting, saving and the duplicate check all go by
  // this character.
  card->character = c;
  if (c->collectable && !c->Unlocked()) c->Unlock();  // met: it joins the collection
  return card;
}

void Customers::DestroyCard(CustomerSlot* card) {
  wantedFrame_ = -1;
  if (!card) return;
  GameObject* obj = card->gameObject();
  GameField* f = Field();
  // Leaving the row first means Cards() no longer returns this card, so a SaveRow or
  // UpdateCustomers right after this call already works without it.
  obj->SetParent(f ? f->gameObject() : nullptr);
  obj->SetActive(false);
  GameObject::Destroy(obj);
}

void Customers::ReportQuest(const CustomerSlot& card, const char* what) const {
  GameField* f = Field();
  const std::string bp = f ? f->boardPrefix : std::string();
  std::string names;
  // At most two order names are reported. The comma is written for the second place even if the
  // first order is null, so the names keep their places.
  for (std::size_t i = 0; i < card.orders.size() && i < 2; ++i) {
    if (i) names += ",";
    if (card.orders[i]) names += card.orders[i]->gameObject()->name;
  }
  const SpriteCharacter* c = card.character.get();
  // The fields are order id, `what`, character, level, item names and reward, separated by
  // semicolons, for example "12;order;anna;3;bread,milk;40". A missing character gives an empty
  // name and level 0.
  GameEvents::Event("quest", std::to_string(Backend::GetInt(bp + "OrderId", 0)) + ";" + what + ";" +
                                 (c ? c->gameObject()->name : "") + ";" +
                                 std::to_string(c ? c->GetLvl() : 0) + ";" + names + ";" +
                                 std::to_string(card.GetReward()));
}

void Customers::SaveRow() const {
  GameField* f = Field();
  if (!f) return;
  std::string row;
  for (CustomerSlot* card : Cards()) {
    // A completing card is left out, so a restart does not bring back an order whose items are
    // already taken.
    if (!card->character || card->completing) continue;
    // Each card becomes the character's name, up to two items and a semicolon, for example
    // "anna,bread,milk;tom,egg;". RestoreCustomers reads this form back, so both must change
    // together. Story cards are written too but skipped when restoring.
    row += card->character->gameObject()->name;
    for (std::size_t i = 0; i < card->orders.size() && i < 2; ++i)
      if (card->orders[i]) row += "," + card->orders[i]->gameObject()->name;
    row += ";";
  }
  Backend::SetString(f->boardPrefix + "Customers", row);
}

// ------------------------------------------------------------- the row

void Customers::InitCustomers() {
  GameField* f = Field();
  if (!f) return;
  // Marks the setup as done for callers other than EnsureSetUp, which would otherwise run it a
  // second time.
  setUp_ = true;
  f->UpdateInventory();
  UpdateCustomers();
  f->UpdateInfo(nullptr);
  f->updateTutorial = true;
  f->SetUpdateOrders();
}

void Customers::UpdateCustomers() {
  wantedFrame_ = -1;
  GameField* f = Field();
  if (!f) return;
  const std::string& bp = f->boardPrefix;
  int regular = GetCustomersCount(false);
  int story = GetCustomersCount(true);
  // The fallback follows the board level: levels up to 3 give 4 customers, level 4 gives 5, and
  // level 5 and above give 6. A remote value replaces this result.
  int wanted = Backend::RemoteGetInt(bp + "MaxCustomers", std::clamp(Backend::GetInt(bp + "Lvl", 0) + 1, 4, 6));
  // Applied after the remote value, so at these levels the row is filled for one customer whatever
  // the remote setting says.
  if (Backend::GetInt("Lvl", 0) <= 1) wanted = 1;
  // The board's limit can only lower the number, and zero or less means no limit.
  if (f->limitCustomers > 0 && f->limitCustomers < wanted) wanted = f->limitCustomers;
  // Every story character orders the same mission cost: only one of them may
  // be on the row, so a second one never keeps the filling going.
  bool storyWaiting = story == 0 && FindUnusedCharacter2(true) != nullptr;
  bool created = false;
  // A waiting story customer is placed even on a full row: with 4 wanted and 4 regular cards the
  // loop runs once and leaves 5 cards.
  if (storyWaiting || regular + story < wanted) {
    do {
      SpriteCharacter* c = nullptr;
      Tile* forced = nullptr;
      bool pickStory = false;
      if (story == 0) {
        c = FindUnusedCharacter2(true);
        // Cleared whether or not a character was found, so the story customer alone cannot keep
        // the loop running.
        storyWaiting = false;
        // When fewer than two customers are wanted, the place is kept for the story: with no story
        // character `c` stays null and the loop ends below without a regular customer.
        pickStory = wanted < 2 || c;
      }
      if (!pickStory) {
        // Entries have the form "character,item", and either part may be empty. An empty character
        // means a random unused one, and an empty or unknown item leaves the order to chance.
        const auto entries = text::Split(Backend::RemoteGetString(bp + "BasicCustomers", ""), ';');
        const int i = Backend::GetInt(bp + "BasicCustomer", 0);
        if (i >= 0 && i < static_cast<int>(entries.size())) {
          const auto parts = Fields(entries[i], ',');
          if (!parts[0].empty()) {
            c = FindCharacter(std::string(parts[0]));
            // A second story card would order the same mission.
            if (AlreadyHaveCustomerOnBoard(c) || (c && c->collectable && story > 0)) c = nullptr;
          }
          if (parts.size() > 1 && !parts[1].empty()) forced = f->FindTile(std::string(parts[1]));
          // The position moves on even if the named character was rejected or its card is dropped
          // later, so one unusable entry cannot block the list.
          Backend::SetInt(bp + "BasicCustomer", i + 1);
        }
        // A substitute character still gets the item forced by the list entry, if there was one.
        if (!c) c = FindUnusedCharacter2(false);
      }
      // With no candidate left, another round would find none either, so the filling ends even if
      // the row is short.
      if (!c) break;
      CustomerSlot* card = CreateCard(c);
      if (!card) break;
      if (c->collectable) {
        auto next = c->GetNextOrder(*f);
        if (!next) {
          Log::Info("Customers: " + c->gameObject()->name + " has nothing to order; not placed");
          // Removed at once rather than through DestroyCard: the empty card was never reported or
          // saved, and the later passes over the row must not meet it.
          GameObject::DestroyImmediate(card->gameObject());
          break;
        }
        for (Tile* t : *next) card->Order(*f, t);
      } else {
        card->Order(*f, forced);
        if (card->orders.empty()) {
          Log::Info("Customers: nothing to order for " + c->gameObject()->name + "; not placed");
          GameObject::DestroyImmediate(card->gameObject());
          break;
        }
      }
      created = true;
      ReportQuest(*card, "order");
      if (c->collectable) {
        // Child 1 is the front place of the row; MoveCustomersArea points the help hand at the
        // same child.
        card->gameObject()->SetSiblingIndex(1);
        ++story;
      } else {
        ++regular;
      }
    } while (regular + story < wanted || storyWaiting);
  }
  bool moved = false;
  for (CustomerSlot* card : Cards()) {
    if (card->character && card->character->legendary && card->character->GetRemainingOrders() <= 0) {
      // Only a real change of place counts as moved, so a finished legendary card that is already
      // last does not cause a save on each call. The loop stops after the first such card.
      moved = card->gameObject()->GetSiblingIndex() != static_cast<int>(f->customersArea->childCount()) - 1;
      card->gameObject()->SetAsLastSibling();
      break;
    }
  }
  UpdateCustomersArea();
  if (created || moved) SaveRow();
}

void Customers::UpdateOrders() {
  GameField* f = Field();
  if (!f) return;
  // The board's items that can serve an order, counted by name once for all
  // cards: an order is ready when the board holds more items of its name than
  // the card's earlier orders of that name take.
  struct Wanted {
    const std::string* name;
    int onBoard;
  };
  // Taken before matching, since Match may move a card that has become ready. The comparison after
  // the loop uses this order to decide whether to save the row.
  const std::vector<CustomerSlot*> cards = Cards();
  wantedFrame_ = -1;  // the row may have changed since it was last gathered
  std::vector<Wanted> wanted;
  wanted.reserve(16);
  for (const std::string* n : WantedNames()) wanted.push_back({n, 0});
  for (int i = 0; i < GameField::kCells; ++i) {
    Tile* t = f->TileAt(i);
    if (!t || t->InBubble()) continue;
    const std::string& n = t->gameObject()->name;
    for (auto& w : wanted)
      if (*w.name == n) {
        ++w.onBoard;
        // WantedNames holds each name once, so no later entry can match.
        break;
      }
  }
  std::vector<char> served;
  for (CustomerSlot* card : cards) {
    if (card->completing) {
      // Its items are taken: never ready again.
      SetShown(card->completeOrder, false);
      continue;
    }
    // Every place starts as not served, and a null order stays that way.
    served.assign(card->orders.size(), 0);
    for (std::size_t i = 0; i < card->orders.size(); ++i) {
      if (!card->orders[i]) continue;
      const std::string& n = card->orders[i]->gameObject()->name;
      int before = 0;
      for (std::size_t j = 0; j < i; ++j)
        if (card->orders[j] && card->orders[j]->gameObject()->name == n) ++before;
      for (const auto& w : wanted)
        if (*w.name == n) {
          // With 2 breads on the board and a card ordering bread three times, `before` is 0, 1 and
          // 2, so the first two orders are served and the third is not. Nothing is reserved
          // between cards: one bread can serve an order on several cards at once.
          served[i] = w.onBoard > before;
          break;
        }
    }
    card->Match(*f, served);
  }
  // A ready card moved to the front is where a restart must find it.
  if (Cards() != cards) SaveRow();
}

void Customers::ForgetCustomers() {
  wantedFrame_ = -1;
  for (CustomerSlot* card : Cards()) {
    GameObject* obj = card->gameObject();
    obj->SetParent(nullptr);
    GameObject::DestroyImmediate(obj);
  }
  // The story's customer and new regular customers follow what the new store says.
  GameField* f = Field();
  if (!f) return;
  Ref<Customers> self(this);
  // The refill is handed to the board as a callback. This component may be gone when it runs, so
  // the callback holds a Ref and checks it instead of using `this`.
  f->waitThenCallback(0, [self] { if (Customers* c = self.get()) c->UpdateCustomers(); });
}

void Customers::RestoreCustomers() {
  wantedFrame_ = -1;
  GameField* f = Field();
  if (!f) return;
  const std::string stored = Backend::GetString(f->boardPrefix + "Customers", "");
  if (stored.empty()) return;
  for (const auto& entry : text::Split(stored, ';')) {
    const auto parts = Fields(entry, ',');
    if (parts[0].empty()) {
      Log::Warn("Customers: stored entry \"" + entry + "\" names no character; skipped");
      continue;
    }
    // A stored name this board does not know yields a random character, who may turn out to be a
    // story customer or already present; the two checks below skip those cases.
    SpriteCharacter* c = FindCharacter(std::string(parts[0]));
    if (!c || c->collectable) continue;  // story customers come back with their chapter
    if (AlreadyHaveCustomerOnBoard(c)) {
      Log::Warn("Customers: " + c->gameObject()->name + " stored twice; the second card skipped");
      continue;
    }
    CustomerSlot* card = CreateCard(c);
    // CreateCard fails here for a missing row or an unusable template, which would stop the
    // remaining entries as well.
    if (!card) return;
    // Null for an absent or unknown item makes Order choose a random one, so a renamed item costs
    // the stored order but not the customer.
    auto item = [&](std::size_t k) -> Tile* {
      if (parts.size() <= k || parts[k].empty()) return nullptr;
      Tile* t = f->FindTile(std::string(parts[k]));
      if (!t) Log::Warn("Customers: stored order \"" + std::string(parts[k]) + "\" is no item; a new order");
      return t;
    };
    // True when the entry has a first item: "tom,bread,milk" restores bread and then milk, while
    // plain "tom" gets one random order, provided the character is available at this location.
    // Remaining orders are checked again before each one is added.
    const bool hasSecond = parts.size() > 1 && !parts[1].empty();
    if (hasSecond && c->GetRemainingOrders() > 0) card->Order(*f, item(1));
    if (!hasSecond && c->GetRemainingOrders() > 0 && AvailableOnCurrentLocation(c)) card->Order(*f, nullptr);
    if (parts.size() > 2 && !parts[2].empty() && c->GetRemainingOrders() > 0) card->Order(*f, item(2));
    if (card->orders.empty()) {
      Log::Info("Customers: nothing to order for the stored " + c->gameObject()->name + "; not placed");
      GameObject::DestroyImmediate(card->gameObject());
    }
  }
  UpdateCustomersArea();
}

void Customers::UpdateCollectableCustomersOnBoard() {
  wantedFrame_ = -1;
  GameField* f = Field();
  if (!f) return;
  for (CustomerSlot* card : Cards()) {
    // Only story cards that stand without an order although their character has orders left are
    // refilled. The last test reads the character directly, so it relies on IsStoryCard being
    // false for a card without one.
    if (!card->IsStoryCard() || !card->orders.empty() || card->character->GetRemainingOrders() <= 0)
      continue;
    card->Order(*f, nullptr);
    // Each refilled card goes to the front place, so if several are refilled the last one ends up
    // first.
    card->gameObject()->SetSiblingIndex(1);
  }
  UpdateCustomersArea();
  SaveRow();
  f->SetUpdateOrders();
}

void Customers::RemoveCollectableCustomers() {
  bool removed = false;
  for (CustomerSlot* card : Cards()) {
    // A story card leaves only when its character has no orders left and does not belong to the
    // current location; either reason to stay keeps it.
    if (!card->IsStoryCard() || card->character->GetRemainingOrders() > 0 ||
        AvailableOnCurrentLocation(card->character.get()))
      continue;
    DestroyCard(card);
    removed = true;
  }
  // Refills the freed places. It saves only when it created or moved a card, so a removal alone is
  // saved separately below.
  UpdateCustomers();
  if (removed) SaveRow();
}

void Customers::DeleteCollectables() {
  bool removed = false;
  for (CustomerSlot* card : Cards()) {
    if (!card->IsStoryCard()) continue;
    DestroyCard(card);
    removed = true;
  }
  // Unlike RemoveCollectableCustomers, this does not refill the row; it only saves the removal and
  // asks for the orders to be matched again.
  if (removed) SaveRow();
  if (GameField* f = Field()) f->SetUpdateOrders();
}

void Customers::ResetCustomers() {
  GameField* f = Field();
  if (!f) return;
  // Deleted before the refill, so UpdateCustomers reads the BasicCustomers list from its first
  // entry again.
  Backend::DeleteKey(f->boardPrefix + "BasicCustomer");
  for (CustomerSlot* card : Cards()) DestroyCard(card);
  // Stores the emptied row first, so the old customers cannot return from storage even if the
  // refill below creates no card.
  SaveRow();
  UpdateCustomers();
  f->SetUpdateOrders();
  f->UpdateInfo(nullptr);
}

// ---------------------------------------------------------- layout, scroll

void Customers::UpdateCustomersArea() {
  GameField* f = Field();
  if (!f || !f->customersArea) return;
  GameObject* row = f->customersArea.get();
  float x = kSpacing / 2;
  float width = 0;
  for (const auto& child : row->children()) {
    // An inactive child takes no place and leaves no gap.
    if (!child->activeSelf()) continue;
    auto* rt = child->GetComponent<RectTransform>();
    const float w = rt ? rt->size.x : 0;
    // `x` is the child's left edge, and the pivot turns it into a position: at x 100 and width
    // 465, pivot 0 gives 100 and pivot 0.5 gives 332.5.
    child->localPosition.x = x + w * (rt ? rt->pivot.x : 0.5f);
    child->localPosition.y = 0;
    x += w + kSpacing;
    width += w + kSpacing;
  }
  // The row's rectangle is written only when the width changes by whole units, not on every tick.
  if (static_cast<int>(width) != writtenWidth_) {
    writtenWidth_ = static_cast<int>(width);
    if (auto* rt = row->GetComponent<RectTransform>()) rt->size.x = width;
  }
  // A row shorter than its view cannot stay scrolled.
  const auto* view = row->parent() ? row->parent()->GetComponent<RectTransform>() : nullptr;
  // The leftmost scroll position: a view of 1000 and a row of 1400 give -400, while a row of 600
  // gives 0. When cards leave, a row scrolled past this limit is pulled back.
  const float least = view ? std::min(0.0f, view->size.x - width) : 0.0f;
  if (row->localPosition.x < least) row->localPosition.x = least;
}

void Customers::MoveCustomersArea() {
  GameField* f = Field();
  if (!f || !f->customersArea) return;
  // Any press cancels the automatic scroll, and with it the hand that would follow.
  if (Input::GetMouseButtonDown(0)) f->moveCustomersArea = 0;
  // While the help hand may not be shown the timer stands still, so the scroll resumes later with
  // its remaining time.
  if (!MergeHints::CanShowHelpHand()) return;
  if (f->moveCustomersArea <= 0) return;
  GameObject* row = f->customersArea.get();
  const float dt = Time::deltaTime();
  f->moveCustomersArea -= dt;
  if (row->localPosition.x < 0) row->localPosition.x = std::min(0.0f, row->localPosition.x + kScrollBack * dt);
  const bool atStart = row->localPosition.x >= 0;
  // Once the row is at its start, at most 0.1 seconds remain, so the hand does not wait for the
  // rest of a long timer.
  if (atStart) f->moveCustomersArea = std::min(f->moveCustomersArea, 0.1f);
  if (f->moveCustomersArea > 0) return;
  f->moveCustomersArea = 0;
  GameObject* first = row->GetChild(1);
  // If the time ran out before the row reached its start, the first card may be out of view, so no
  // hand is shown.
  if (!atStart || !f->hand || !first) return;
  auto* rt = first->GetComponent<RectTransform>();
  f->hand->alpha = 0;
  f->hintUpdated = 10;
  f->handT = 0.1f;
  f->handN = 3;
  f->handB = rt ? rt->WorldBox().center() : first->position();
  // The hand's other point lies 5 percent of the screen height to the right of the card's centre
  // and as far below it.
  f->handA = f->handB + (Vec3::Right() + Vec3::Down()) * (0.05f * Screen::height);
  f->hand->gameObject()->localScale = Vec3::One();
}

void Customers::Drag() {
  GameField* f = Field();
  if (!f || !f->customersArea) return;
  GameObject* row = f->customersArea.get();
  GameObject* view = row->parent();
  const Vec3 at = Input::mousePosition();
  if (Input::GetMouseButtonDown(0)) {
    GameObject* hit = EventSystem::HitTest(at);
    // Only a press that begins inside the row's view can scroll it; moving onto the row with the
    // button already held does nothing.
    pressOnRow_ = hit && view && hit->IsChildOf(view);
    dragging_ = false;
    pressX_ = at.x;
    rowAtPress_ = row->localPosition.x;
  }
  if (!Input::GetMouseButton(0)) {
    pressOnRow_ = dragging_ = false;
    return;
  }
  if (!pressOnRow_) return;
  const float dx = at.x - pressX_;
  // Up to 20 screen units of movement still count as a tap. When the scroll begins, the row takes
  // over the whole distance since the press, not just the part beyond 20.
  if (!dragging_ && std::fabs(dx) > 20) {
    dragging_ = true;
    // A press that became a scroll is no tap on a card.
    EventSystem::Reset();
  }
  if (!dragging_) return;
  const auto* rowRect = row->GetComponent<RectTransform>();
  const auto* viewRect = view ? view->GetComponent<RectTransform>() : nullptr;
  const float width = rowRect ? rowRect->size.x : 0;
  const float least = viewRect ? std::min(0.0f, viewRect->size.x - width) : 0.0f;
  // The pointer moves in screen units, the row in its view's.
  const float scale = view ? std::max(1e-3f, std::fabs(view->lossyScale().x)) : 1.0f;
  // The position is computed from the press point each time, so no rounding adds up. At a view
  // scale of 0.5, a pointer movement of 30 moves the row by 60. `least` is never above 0, which
  // keeps the clamp range valid.
  row->localPosition.x = std::clamp(rowAtPress_ + dx / scale, least, 0.0f);
  // The player's own scroll ends the automatic one, which would otherwise pull the row back to its
  // start.
  f->moveCustomersArea = 0;
}

}  // namespace mc
