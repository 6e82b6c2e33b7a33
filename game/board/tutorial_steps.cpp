// Board tutorial steps and helps.
#include "game/board/tutorial_steps.h"

#include <algorithm>

#include "engine/core/log.h"
#include "game/board/field_cell.h"
#include "game/board/game_field.h"
#include "game/ui/screen_util.h"
#include "game/board/tile.h"
#include "game/board/tutorial.h"
#include "game/services/backend.h"
#include "game/services/game_events.h"

namespace mc {

namespace {
// The hand starts here, from the lower right, for a tap on a point.
constexpr Vec3 kFromLowerRight{80, -80, 0};
// For buttons at the bottom of the screen it comes from above.
constexpr Vec3 kFromAbove{80, 80, 0};

// Returns false and leaves `box` untouched for a null object or one inactive in the hierarchy;
// callers use that to hold a step back. An object without a RectTransform yields a zero-sized box
// at its position.
bool BoxOf(const GameObject* o, RectTransform::Box& box) {
  if (!o || !o->activeInHierarchy()) return false;
  if (auto* rt = o->GetComponent<RectTransform>()) {
    box = Tutorial::GetRectTransformBounds(*rt);
  } else {
    const Vec3 p = o->position();
    box = {p.x, p.y, p.x, p.y};
  }
  return true;
}

RectTransform::Box Union(const RectTransform::Box& a, const RectTransform::Box& b) {
  return {std::min(a.left, b.left), std::min(a.bottom, b.bottom), std::max(a.right, b.right),
          std::max(a.top, b.top)};
}

void Press(const Ref<GameObject>& o) {
  if (!o) return;
  if (auto* b = o->GetComponent<Button>()) b->Click();
}
}  // namespace

GameField* BoardTutorial::Field() const {
  if (board) return board.get();
  return GetComponent<GameField>();
}

// Reuses the child of that name when it is found, so the per-frame calls move one inactive marker
// instead of piling up new ones.
Vec3 BoardTutorial::Marker(GameField& f, const std::string& name, Vec3 at) {
  GameObject* m = f.gameObject()->FindChild(name);
  if (!m) {
    m = GameObject::Create(name, f.gameObject());
    m->SetActive(false);
  }
  m->SetPosition(at);
  return at;
}

// Writes only while the flag is 0, since ShowStep comes here every frame.
void BoardTutorial::SetFlag(const std::string& key) {
  if (Backend::GetInt(key, 0) == 0) Backend::SetInt(key, 1);
}

// Order matters: board mode is checked first, then whether the tutorial may run, and only then is
// the step shown and the board's other controls hidden.
void BoardTutorial::Tick() {
  GameField* f = Field();
  if (!f) return;
  if (f->mode == 1) {
    // The overlay belongs to the board: it leaves with it (and the step
    // shows again when the board is back).
    if (Tutorial::Shown()) Tutorial::Close(false);
    return;
  }
  if (!f->updateTutorial) return;
  if (Backend::GetInt("MapNotification", 0) == 1 && Backend::GetInt("tutorial6", 0) == 0) {
    // Marked before the delay, so the following frames do not schedule the help again. The
    // callback holds a Ref because this component may be gone by then.
    Backend::SetInt("tutorial6", 1);
    Ref<BoardTutorial> self(this);
    f->waitThenCallback(1, [self] { if (self) self->ShowMapHelp(); });
  }
  const int step = f->TutorialStep();
  // Step 7 waits for InventoryHelp, and step 8 shows nothing here.
  if ((step >= 0 && step <= 6) || step == 9) ShowStep(*f, step);
  if (step != 7) inventoryHelpDue_ = false;
  if (inventoryHelpDue_) ShowInventoryHelp(*f);
  // Repeated every frame, so a control that something else switches back on during steps 0 to 6 is
  // hidden again.
  if (step >= 0 && step <= 6)
    for (const Ref<GameObject>* o : {&f->shop, &f->map, &f->inventory, &f->storage, &f->topUI, &f->infoWindow})
      if (*o && (*o)->activeSelf()) (*o)->SetActive(false);
}

// Works out the highlighted box, the text and the hand's path, then hands them to Tutorial::Show.
// When the target is absent or inactive it returns before the flag is set or Show is called, and
// the next frame tries again.
void BoardTutorial::ShowStep(GameField& f, int step) {
  static const char* const kFlags[] = {"Tutorial-1", "Tutorial2", "Tutorial3", "Tutorial4",
                                       "Tutorial5", "Tutorial6", "Tutorial7"};
  auto cell = [&](int i, RectTransform::Box& box) {
    FieldCell* c = f.Cell(i);
    return c && BoxOf(c->gameObject(), box);
  };
  // Falls back to the origin for an unavailable cell, so the merge steps check both cells before
  // asking for centres.
  auto centre = [&](int i) {
    RectTransform::Box b{};
    return cell(i, b) ? b.center() : Vec3{};
  };
  RectTransform::Box box{}, other{};
  std::string key;
  float sx = 1, sy = 1;
  Vec3 from, to;
  std::function<void()> action;
  GameObject* firstCard = f.customersArea ? f.customersArea->GetChild(1) : nullptr;
  switch (step) {
    case 0:
    case 6: {
      if (!BoxOf(firstCard, box)) return;  // the chapter's customer is still to come
      key = step == 0 ? "tutorial0" : "tutorial5";
      sx = 1.3f;
      sy = 1.5f;
      if (step == 0) {
        to = Marker(f, "b", box.center());
        from = Marker(f, "a", to + kFromLowerRight);
        Ref<GameField> board(&f);
        // Only step 0 has an action; the others leave it empty, so the player works on the board
        // itself. Close(true) keeps the overlay up until the next step's Show takes it over, which
        // avoids a flicker between the two. The Tutorial1 flag limits the event to one report.
        action = [board] {
          Tutorial::Close(true);
          Backend::SetInt("Tutorial", 1);
          if (Backend::GetInt("Tutorial1", 0) == 0) {
            Backend::SetInt("Tutorial1", 1);
            GameEvents::Event("tutorial", "1");
          }
        };
      } else {
        GameObject* button = firstCard->FindChild("completeOrder");
        RectTransform::Box b{};
        // Points at the order button once it is active, and at the middle of the card until then.
        to = Marker(f, "g", BoxOf(button, b) ? b.center() : box.center());
        from = Marker(f, "h", to + kFromLowerRight);
      }
      break;
    }
    case 1:
    case 3:
      if (!cell(31, box)) return;
      key = "tutorial1";
      sx = sy = 1.5f;
      to = Marker(f, "d", box.center());
      from = Marker(f, "c", to + kFromLowerRight);
      break;
    case 2:
    case 4:
    case 5: {
      // The two cells of the merge: the dragged item's and the target's.
      const int dragged = step == 5 ? 23 : 24;
      // Step 2 drags from cell 24 to 23, step 4 from 24 to 22, and step 5 from 23 to 22.
      const int target = step == 2 ? 23 : 22;
      if (!cell(dragged, box) || !cell(target, other)) return;
      // One cut-out spans both cells, so the whole drag stays visible.
      box = Union(box, other);
      key = step == 5 ? "tutorial4" : "tutorial2";
      sx = 1.05f;
      sy = 1.2f;
      from = Marker(f, "e", centre(dragged));
      to = Marker(f, "f", centre(target));
      break;
    }
    case 9: {
      // Cell 45 is used only when no tile is named shelf_5; otherwise the lowest-numbered cell
      // holding one is highlighted, wherever it lies.
      int at = 45;
      for (int i = 0; i < GameField::kCells; ++i)
        if (Tile* t = f.TileAt(i); t && t->name() == "shelf_5") {
          at = i;
          break;
        }
      if (!cell(at, box)) return;
      key = "tutorial11";
      sx = sy = 1.2f;
      to = Marker(f, "shelf2", box.center());
      from = Marker(f, "shelf1", to + kFromLowerRight);
      break;
    }
    default:
      return;
  }
  // The table ends at step 6, so step 9 must not index it.
  if (step <= 6) SetFlag(kFlags[step]);
  Tutorial::Show(key, std::move(action), box, sx, sy, true, from, to);
}

void BoardTutorial::ShowMapHelp() {
  GameField* f = Field();
  RectTransform::Box box{};
  if (!f || !BoxOf(f->map.get(), box)) return;
  const Vec3 to = Marker(*f, "map2", box.center());
  const Vec3 from = Marker(*f, "map1", to + kFromAbove);
  Ref<GameField> board(f);
  // Closes the overlay before pressing the map button on the player's behalf; the Ref covers a
  // board destroyed in the meantime.
  Tutorial::Show("tutorial6", [board] {
    Tutorial::Close(false);
    if (GameField* g = board.get()) Press(g->map);
  }, box, 1.1f, 1.1f, true, from, to);
}

void BoardTutorial::InventoryHelp() {
  GameField* f = Field();
  // Only the step that waits for it: a later reward opens nothing.
  if (!f || f->TutorialStep() != 7) return;
  // Stays set if the help cannot appear yet, so Tick keeps trying while the step is 7.
  inventoryHelpDue_ = true;
  ShowInventoryHelp(*f);
}

void BoardTutorial::ShowInventoryHelp(GameField& f) {
  // The button it points at must be where the player sees it: on the board
  // (the overlay leaves with it and comes back with it), its bar slid in.
  if (f.mode != 0) return;
  const CanvasGroup* bar = f.bottomUI ? f.bottomUI->GetComponent<CanvasGroup>() : nullptr;
  // Waits until the bar is fully opaque. A board without a bottom bar, or a bar without a
  // CanvasGroup, does not wait.
  if (bar && bar->alpha < 1) return;
  RectTransform::Box box{};
  if (!BoxOf(f.inventory.get(), box)) return;
  const Vec3 to = Marker(f, "inv1", box.center());
  const Vec3 from = Marker(f, "inv2", to + kFromAbove);
  Ref<GameField> board(&f);
  Ref<BoardTutorial> self(this);
  Tutorial::Show("tutorial7", [board, self] {
    // Cleared first: the stored step stays 7 until the delayed callback below, and Tick would
    // otherwise bring the help straight back.
    if (self) self->inventoryHelpDue_ = false;
    Tutorial::Close(false);
    GameField* g = board.get();
    if (!g) return;
    Press(g->inventory);
    g->waitThenCallback(1, [] {
      // Moves on to 9 only from 7, so a step changed during the delay is not overwritten.
      if (Backend::GetInt("Tutorial", 0) == 7) Backend::SetInt("Tutorial", 9);
    });
  }, box, 1.1f, 1.1f, true, from, to);
}

// Shown once. The flag is stored only after the card's box is found, so a call made too early
// leaves the help available for a later one.
void BoardTutorial::CustomersHelp() {
  GameField* f = Field();
  if (!f || Backend::GetInt("Tutorial9", 0) != 0) return;
  RectTransform::Box box{};
  GameObject* second = f->customersArea ? f->customersArea->GetChild(2) : nullptr;
  if (!BoxOf(second, box)) return;
  Backend::SetInt("Tutorial9", 1);
  const Vec3 to = Marker(*f, "b", box.center());
  const Vec3 from = Marker(*f, "a", to + kFromLowerRight);
  Tutorial::Show("tutorial9", [] {
    Tutorial::Close(false);
    if (Backend* b = Backend::instance.get()) b->InitNotifications();
  }, box, 1.3f, 1.5f, true, from, to);
}

}  // namespace mc
