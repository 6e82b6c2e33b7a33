// New items: placed into a cell, dropped into the nearest free cell, or put
// at a cell with a random free cell as fallback; the floating message, the
// loot box and the inventory.
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/text_util.h"
#include "game/board/floating_message.h"
#include "game/board/game_field.h"
#include "game/board/loot_box.h"
#include "game/board/tutorial_steps.h"
#include "game/services/backend.h"

namespace mc {

// Returns null when the overlay template is unset or there is no item. Otherwise the copy becomes
// a child of the item, so a later copy of that item carries it along until StripOverlays removes
// it.
GameObject* GameField::AttachOverlay(const Ref<GameObject>& overlay, Tile* item, bool shown) {
  if (!overlay || !item) return nullptr;
  GameObject* o = GameObject::Instantiate(*overlay, item->gameObject());
  o->localScale = Vec3::One();
  o->localPosition = {};
  o->SetActive(shown);
  return o;
}

// A copy of a board item arrives with the item's overlays; they are made anew.
static void StripOverlays(Tile& t) {
  for (Ref<GameObject>* o : {&t.checkmark, &t.bag, &t._energy, &t.timerIcon, &t._specialEnergy,
                             &t.bubble}) {
    if (GameObject* g = o->get()) GameObject::DestroyImmediate(g);
    o->reset();
  }
  // darkImage refers to a component, so the object that holds it is what has to go.
  if (Image* shade = t.darkImage.get()) GameObject::DestroyImmediate(shade->gameObject());
  t.darkImage.reset();
  // A source that was in flight or animating would otherwise pass its half-finished motion on to
  // the copy.
  t.moving = false;
  t.toParent.reset();
  t.animating = false;
  t.t = 0;
}

// Both other Spawn overloads choose a cell and end here. A null argument or a cell that is not
// free gives null and leaves the board as it was. Nothing here calls Save or SetUpdateOrders; that
// is left to the callers.
Tile* GameField::Spawn(Tile* tmpl, FieldCell* cell, bool isLocked) {
  if (!tmpl || !cell) {
    Log::Warn("Spawn: no template or no cell");
    return nullptr;
  }
  if (!cell->IsFree()) {
    Log::Warn("Spawn: cell " + std::to_string(cell->index) + " is taken; " +
              tmpl->gameObject()->name + " not placed");
    return nullptr;
  }
  // A template with a board set is treated as an item already in play, such as the merged one
  // MakeBubble passes in. Its energy and recharge end are read before Init runs on the copy and
  // are put back afterwards.
  const bool fromBoard = static_cast<bool>(tmpl->board);
  const int energyState = tmpl->currentEnergy;
  const std::string endState = tmpl->rechargeEnd;
  GameObject* obj = GameObject::Instantiate(*tmpl->gameObject(), cell->gameObject());
  obj->SetActive(false);
  // The name is the item's identity: chain lookup, feeding, board records and the "Found" key all
  // go by it.
  obj->name = tmpl->gameObject()->name;
  Tile* t = Tile::Of(*obj);
  if (!t) {
    Log::Error("Spawn: template " + obj->name + " has no Tile");
    GameObject::DestroyImmediate(obj);
    return nullptr;
  }
  if (fromBoard) StripOverlays(*t);
  t->board = this;
  t->Init(*this);
  t->Show();
  obj->localScale = Vec3::One();
  obj->localPosition = t->offset;
  t->locked = isLocked;
  if (fromBoard) {
    // The limit is the copy's own maxEnergy after Init: with a maximum of 10, a state of 14
    // becomes 10 and a state of 6 stays 6.
    t->currentEnergy = std::min(energyState, t->maxEnergy);
    t->rechargeEnd = endState;
  }
  // A key per placement, built in a kept buffer; a loading board sees to
  // each of its templates once.
  LoadBatch* batch = loadBatch_;
  if (!batch || std::find(batch->found.begin(), batch->found.end(), tmpl) == batch->found.end()) {
    static std::string found;
    found.assign("Found");
    found += obj->name;
    if (Backend::GetInt(found, 0) != 1) Backend::SetInt(found, 1);
    if (batch) batch->found.push_back(tmpl);
  }
  if (batch) {
    // Load reads this flag once the records are placed and refreshes the hints a single time, not
    // once per item.
    batch->hints = true;
  } else {
    UpdateHints(1);
  }
  if (isLocked) t->bag = AttachOverlay(locked, t, true);
  if (t->energy && t->specialEnergy.empty()) t->_energy = AttachOverlay(energyIcon, t, true);
  if (t->energy && !t->specialEnergy.empty() && specialEnergyIcon) {
    t->_specialEnergy = AttachOverlay(specialEnergyIcon, t, true);
    t->UpdateSpecialEnergy();
  }
  if (t->rechargeTimer > 0) t->timerIcon = AttachOverlay(timerIcon, t, false);
  if (fromBoard && !t->rechargeEnd.empty()) t->StartRecharge();
  return t;
}

// Returns null when no free cell is left, so callers must check the result.
Tile* GameField::Spawn(Vec3 from, Tile* tmpl, bool isLocked, float amplitude, float moveTimescale) {
  if (!tmpl) return nullptr;
  FieldCell* best = nullptr;
  bool anyEmpty = false;
  int bestDistance = 0;
  for (auto& ref : field) {
    FieldCell* c = ref.get();
    if (!c || c->tile()) continue;
    anyEmpty = true;
    // The cell has no item in it yet, but it is held for one in flight or being dragged.
    if (c->reserved()) continue;
    // The cast drops the fraction, so distances 10.2 and 10.9 both count as 10 and the cell
    // earlier in field wins.
    const int d = static_cast<int>(Vec3::Distance(c->gameObject()->position(), from));
    if (!best || d < bestDistance) {
      best = c;
      bestDistance = d;
    }
  }
  if (!anyEmpty) return nullptr;
  const int step = TutorialStep();
  if (step == 1 || step == 3) {
    // The tutorial keeps cell 24 for its drops.
    if (FieldCell* c = Cell(24); c && c->IsFree()) best = c;
  }
  if (!best) return nullptr;
  Tile* t = Spawn(tmpl, best, isLocked);
  if (!t) return nullptr;
  Save();
  // Spawn has already put the item in its cell, so its current position is the landing point,
  // offset included.
  t->Move(from, t->gameObject()->position(), amplitude, moveTimescale);
  SetUpdateOrders();
  return t;
}

// Falls back to a random free cell when the wanted one is outside the board or taken. It does not
// call Save itself.
Tile* GameField::Spawn(int x, int y, const std::string& itemName) {
  Tile* tmpl = FindTile(itemName);
  if (!tmpl) {
    Log::Warn("Spawn: no item named " + itemName);
    return nullptr;
  }
  FieldCell* target = Cell(x, y);
  if (!target || !target->IsFree()) {
    std::vector<FieldCell*> free;
    for (auto& c : field)
      if (c && c->IsFree()) free.push_back(c.get());
    if (free.empty()) return nullptr;
    target = free[Random::Range(0, static_cast<int>(free.size()))];
  }
  Tile* t = Spawn(tmpl, target, false);
  if (t) SetUpdateOrders();
  return t;
}

// Without a boardIsFull template the message only reaches the log, where an empty key reads as
// "board is full".
void GameField::Message(const std::string& key) {
  if (!boardIsFull) {
    Log::Info("Board message: " + (key.empty() ? std::string("board is full") : key));
    return;
  }
  GameObject* m = GameObject::Instantiate(*boardIsFull, gameObject());
  auto* fm = m->GetComponent<FloatingMessage>();
  if (!fm) fm = m->AddComponent<FloatingMessage>();
  fm->key = key;
  fm->time = 0;
  m->localScale = Vec3::One();
  m->localPosition = {};
  m->SetActive(true);
}

void GameField::OpenLootBox(Tile* item) {
  if (!item) return;
  GameObject* box = lootBox ? GameObject::Instantiate(*lootBox, gameObject())
                            : GameObject::Create("LootBox", gameObject());
  box->SetActive(true);
  auto* lb = box->GetComponent<LootBox>();
  if (!lb) lb = box->AddComponent<LootBox>();
  UpdateInfo(nullptr);
  // EndDrag takes currentCell as the drop target, so the cell last pointed at must not outlast the
  // opening.
  currentCell.reset();
  HideSelection();
  lb->Open(*this, *item);
}

// ---------------------------------------------------------- inventory

void GameField::AddItem(const std::string& itemName, bool primary) {
  if (itemName.empty()) return;
  const std::string key = primary ? "Inventory" : boardPrefix + "Inventory";
  // Each name is added behind a comma, so an empty list becomes ",a" and then ",a,b"; a reader has
  // to expect the empty first piece.
  Backend::SetString(key, Backend::GetString(key, "") + "," + itemName);
  UpdateInventory();
  // Only the tutorial step that waits for the first reward starts its help.
  if (TutorialStep() == 7 && Backend::GetInt("tutorial7", 0) == 0) {
    // Set before the delayed call, so a second reward within the wait does not start the help
    // twice.
    Backend::SetInt("tutorial7", 1);
    if (auto* steps = GetComponent<BoardTutorial>()) {
      // The callback runs later, when the component may be gone; the Ref lets it check first.
      Ref<BoardTutorial> help(steps);
      waitThenCallback(1, [help] { if (help) help->InventoryHelp(); });
    }
  }
}

}  // namespace mc
