// The player's touches on the board: press, tap, drag and the drop with its
// merge, swap, feeding and storage rules.
#include <algorithm>

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/board/board_record.h"
#include "game/board/game_field.h"
#include "game/services/backend.h"

namespace mc {

// ------------------------------------------------------- selection

void GameField::MoveSelectionTo(FieldCell* cell) {
  if (selection && cell) selection->SetPosition(cell->gameObject()->position());
}

void GameField::ShowSelection() {
  if (selection) selection->SetActive(true);
}

void GameField::HideSelection() {
  if (selection) selection->SetActive(false);
}

bool GameField::TutorialAllowsUse(const Tile* item) const {
  const int step = TutorialStep();
  return step == -1 || step == 1 || step == 3 ||
         (step == 9 && item->gameObject()->name == "shelf_5");
}

// ------------------------------------------------------ item bookkeeping

void GameField::ForgetTile(const Tile* item) {
  if (!item) return;
  for (Ref<Tile>* r : {&selectedTile, &activeTile, &infoTile, &bubbleAd})
    if (r->get() == item) r->reset();
  if (hintTiles && (hintTiles->a.get() == item || hintTiles->b.get() == item)) {
    hintTiles.reset();
    hintTile = 0;
  }
  for (auto& c : field)
    if (c && c->incoming.get() == item) c->Release(const_cast<Tile*>(item));
}

void GameField::DetachToBoard(Tile* item) {
  if (!item) return;
  GameObject* obj = item->gameObject();
  if (obj->parent() != gameObject()) obj->SetParent(gameObject(), true);
}

void GameField::DestroyTile(Tile* item) {
  if (!item) return;
  ForgetTile(item);
  GameObject* obj = item->gameObject();
  obj->SetParent(gameObject());
  obj->SetActive(false);
  GameObject::Destroy(obj);
}

// ----------------------------------------------------------- pointer

void GameField::Info(FieldCell* cell) {
  Tile* item = cell ? cell->tile() : nullptr;
  if (item && !item->disableDrag) UpdateInfo(item);
}

void GameField::Enter(FieldCell* cell) {
  if (activeTile) currentCell = cell;
}

void GameField::Tap(FieldCell* cell) {
  hintTile = 0;
  Tile* item = cell ? cell->tile() : nullptr;
  MoveSelectionTo(cell);
  if (!item || item->disableDrag) {
    HideSelection();
    selectedTile.reset();
    UpdateInfo(nullptr);
    return;
  }
  ShowSelection();
  item->Jelly();
  if (!item->locked) {
    if (selectedTile.get() == item && TutorialAllowsUse(item)) {
      Ref<Tile> used(item);
      if (!item->Tap(*this)) {
        HideSelection();
        if (Tile* t = used.get()) {
          // It stays a child of the board until its own animation ends.
          if (t->Cell()) DetachToBoard(t);
          ForgetTile(t);
        }
        selectedTile.reset();
        UpdateInfo(nullptr);
        Save();
        SetUpdateOrders();
        return;
      }
    } else {
      selectedTile = item;
    }
  }
  UpdateInfo(item);
}

void GameField::Drag(FieldCell* cell) {
  selectedTile.reset();
  Tile* item = cell ? cell->tile() : nullptr;
  activeTile = item;
  if (item && (item->disableDrag || item->locked)) {
    activeTile.reset();
    return;
  }
  if (item) {
    parentCell = cell;
    // The emptied cell stays the item's until the drop.
    cell->Reserve(item);
    DetachToBoard(item);
    if (cursor) cursor->SetAsLastSibling();
  }
  HideSelection();
}

void GameField::ClearDrag() {
  // The drag's own hold on its home cell ended with the drop (EndDrag). A
  // flight that the drop started holds its target until it lands, and that
  // target is often the home cell itself: releasing here would let the next
  // drop into the cell while the item is still on its way.
  activeTile.reset();
  parentCell.reset();
  currentCell.reset();
}

bool GameField::PointerOverStorage() const {
  if (!storage || !storage->activeInHierarchy()) return false;
  GameObject* hit = EventSystem::HitTest(Input::mousePosition());
  return hit && hit->IsChildOf(storage.get());
}

void GameField::EndDrag() {
  Tile* a = activeTile.get();
  if (!a) {
    HideSelection();
    UpdateInfo(nullptr);
    ClearDrag();
    return;
  }
  // The drag's own hold on its cell ends with the drop.
  if (FieldCell* home = parentCell.get()) home->Release(a);
  if (PointerOverStorage() && !a->InBubble()) {
    if (!DropToStorage(a)) ReturnTile(a, false, a);
    return;
  }
  FieldCell* target = currentCell.get();
  if (!target) {
    ReturnTile(a, false, a);
    return;
  }
  Tile* t = target->tile();
  if (!t) {
    // A cell that an item is flying into is taken.
    if (TutorialStep() == -1 && !target->reserved()) parentCell = target;
    ReturnTile(a, false, a);
    return;
  }
  if (t->disableDrag) {
    ReturnTile(a, false, a);
    return;
  }
  if (SameType(t, a) && !TileMaxLvl(t->gameObject()->name)) {
    Merge(t, a);
    return;
  }
  if (t->locked || TutorialStep() != -1) {
    ReturnTile(a, false, a);
    return;
  }
  const std::string& fed = a->gameObject()->name;
  const bool feeds = std::any_of(t->specialEnergy.begin(), t->specialEnergy.end(), [&](const Ref<Tile>& s) {
    return s && s->gameObject()->name == fed;
  });
  if (feeds) {
    t->currentEnergy += TileValue(fed);
    ForgetTile(a);
    a->Hide();
    t->UpdateSpecialEnergy();
    ClearDrag();
    SetUpdateOrders();
    Save();
    return;
  }
  // Swap: the dragged item flies into the target's cell, the target goes home.
  const Vec3 dropped = a->gameObject()->position();
  a->gameObject()->SetParent(target->gameObject());
  a->gameObject()->localPosition = a->offset;
  a->gameObject()->localScale = Vec3::One();
  const Vec3 place = a->gameObject()->position();
  t->gameObject()->SetParent(gameObject(), true);
  a->Move(dropped, place, 0, 2);
  ReturnTile(t, true, a);
}

void GameField::ReturnTile(Tile* item, bool swapped, Tile* dragged) {
  FieldCell* home = parentCell.get();
  if (!home || !home->IsFree()) {
    // The home cell went (or was taken): any free cell serves, the nearest first.
    home = nullptr;
    float best = 0;
    const Vec3 at = item->gameObject()->position();
    for (auto& c : field) {
      if (!c || !c->IsFree()) continue;
      const float d = Vec3::Distance(c->gameObject()->position(), at);
      if (!home || d < best) {
        home = c.get();
        best = d;
      }
    }
    if (!home) {
      Log::Warn("Drop: no cell left for " + item->gameObject()->name + "; it is removed");
      DestroyTile(item);
      ClearDrag();
      SetUpdateOrders();
      return;
    }
    parentCell = home;
  }
  const Vec3 was = item->gameObject()->position();
  item->gameObject()->SetParent(home->gameObject());
  item->gameObject()->localPosition = item->offset;
  item->gameObject()->localScale = Vec3::One();
  const Vec3 place = item->gameObject()->position();
  Save();
  if (FieldCell* cur = currentCell.get()) {
    Tap(cur);
    if (swapped) {
      ShowSelection();
      UpdateInfo(dragged);
    }
  } else {
    UpdateInfo(item);
  }
  item->Move(was, place, 0, 2);
  ClearDrag();
  UpdateHints(1);
}

// ------------------------------------------------------------- merge

void GameField::Merge(Tile* target, Tile* dragged) {
  FieldCell* cell = currentCell.get();
  MergeSequence* chain = FindSequenceFromTile(target->gameObject()->name);
  if (!cell || !chain) {
    ReturnTile(dragged, false, dragged);
    return;
  }
  const int level = chain->LevelOf(target->gameObject()->name) + 1;
  BreakCrate(cell, -1, 0);
  BreakCrate(cell, 1, 0);
  BreakCrate(cell, 0, -1);
  BreakCrate(cell, 0, 1);
  parentCell = cell;
  DestroyTile(target);
  DestroyTile(dragged);
  Tile* made = Spawn(chain->At(level), cell, false);
  if (!made) {
    ClearDrag();
    SetUpdateOrders();
    return;
  }
  const std::string key = (chain->IsEnergy() ? "gen_lvl_" : "item_lvl_") + chain->name + "_" +
                          std::to_string(level);
  if (Backend::GetInt(key, 0) == 0) Backend::SetInt(key, 1);
  const Vec3 at = made->gameObject()->position();
  if (level >= 3) {
    if (!onMergeRandomTile.empty() && Random::Range(0, 100) < onMergeRandomChance) {
      Tile* bonus = onMergeRandomTile[Random::Range(0, static_cast<int>(onMergeRandomTile.size()))].get();
      if (bonus) Spawn(at, bonus, false, 100, 1);
    } else if (!chain->IsEnergy() && level <= 5 && bubbleAdDelay <= 0 && made->maxEnergy == 0 &&
               !bubbleAd && made->script.empty() &&
               Backend::GetInt("Lvl", 0) >= Backend::BubbleAdLvl) {
      MakeBubble(made);
    }
  }
  if (level == chain->maxLvl() && !containerOnMergeMax.empty()) {
    Tile* bonus = containerOnMergeMax[Random::Range(0, static_cast<int>(containerOnMergeMax.size()))].get();
    if (bonus) Spawn(at, bonus, false, 100, 1);
  }
  Tap(cell);
  ShowMerge(made, level);
  if (!Backend::DisableVibrateOnMergeAndroid) Vibrate(true);
  Sfx("merge", 0.9f + 0.1f * level);
  switch (TutorialStep()) {
    case 2: AdvanceTutorial(3); break;
    case 4: AdvanceTutorial(5); break;
    case 5: AdvanceTutorial(6); break;
    default: break;
  }
  ClearDrag();
  SetUpdateOrders();
  // Stored now, not only on the next frame: the two items are gone and the
  // crates are open, and a game that ends before then must not bring them back.
  Save();
}

void GameField::ShowMerge(Tile* made, int level) {
  made->Pop();
  if (!sparkle) return;
  if (!mergeBurst_) {
    // Above the cells and their items, under what flies or is dragged.
    GameObject* over = fieldTransform ? fieldTransform->parent() : gameObject();
    GameObject* o = GameObject::Create("MergeBurst", over ? over : gameObject());
    auto* burst = o->AddComponent<MergeBurst>();
    burst->sparkle = sparkle;
    mergeBurst_ = burst;
  }
  mergeBurst_->Play(made->gameObject()->position(), level);
}

void GameField::BreakCrate(FieldCell* at, int dx, int dy) {
  FieldCell* cell = Cell(at->x() + dx, at->y() + dy);
  Tile* crate = cell ? cell->tile() : nullptr;
  if (!crate || !crate->disableDrag) return;
  const bool noGenerators = Backend::RemoteGetBool("DisableGeneratorsFromBoxes", false);
  auto candidates = Candidates(crate->container, false, noGenerators);
  if (candidates.empty()) return;
  Tile* pick = candidates[Random::Range(0, static_cast<int>(candidates.size()))];
  const bool lockedContent = crate->containerLocked;
  DestroyTile(crate);
  Spawn(pick, cell, lockedContent);
}

void GameField::MakeBubble(Tile* made) {
  const int r = Random::Range(0, 100);
  Tile* content = made;
  if (r >= Backend::BubbleAdCardChance && !disableCardFromBubble) {
    if (Tile* card = FindTile("card")) content = card;
  }
  Tile* item = Spawn(made->gameObject()->position(), content, false, 100, 1);
  if (!item) {
    bubbleAdDelay = static_cast<float>(Backend::BubbleAd);
    return;
  }
  bubbleAd = item;
  bubbleAdDelay = 0;
  if (GameObject* b = AttachOverlay(bubble, item, true)) item->bubble = b;
  // Items in bubbles are never stored; the placement saved it before.
  Save();
}

// ----------------------------------------------------------- storage

bool GameField::DropToStorage(Tile* item) {
  const std::string key = boardPrefix + "Storage";
  const std::string list = Backend::GetString(key, "");
  const int places = 5 + Backend::GetInt(boardPrefix + "ExtraStorage", 0);
  if (static_cast<int>(StorageRecords(list).size()) >= places) {
    Message("inventoryisfull");
    return false;
  }
  FieldCell* home = parentCell.get();
  const int x = home ? home->x() : 0;
  const int y = home ? home->y() : 0;
  Backend::SetString(key, list + FormatStorageRecord(x, y, item->gameObject()->name,
                                                     item->currentEnergy, item->rechargeEnd));
  DestroyTile(item);
  ClearDrag();
  HideSelection();
  UpdateInfo(nullptr);
  SetUpdateOrders();
  // The storage holds the item now: the board is stored without it at once,
  // or a game ending before the next frame would keep it in both places.
  Save();
  return true;
}

}  // namespace mc
