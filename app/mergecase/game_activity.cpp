// The game's answers to "is anything still under way?".
#include "app/mergecase/game_activity.h"

#include <string>
#include <vector>

#include "app/mergecase/automation.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "game/board/floating_message.h"
#include "game/board/game_field.h"
#include "game/board/tile.h"
#include "game/board/tile_move.h"
#include "game/board/tutorial.h"
#include "game/common/window_animation.h"
#include "game/customers/customer_slot.h"
#include "game/services/loading.h"
#include "game/story/talk.h"
#include "game/story/tasks.h"

namespace mc {
namespace {

// Every active component of kind T in the loaded scenes.
template <typename T>
std::vector<T*> Active() {
  std::vector<T*> out;
  Engine* e = Engine::CurrentOrNull();
  if (!e) return out;
  for (Scene* s : e->scenes().loadedScenes())
    for (auto& root : s->roots)
      if (root->alive()) root->GetComponentsInChildren<T>(out, false);
  std::erase_if(out, [](T* c) { return !c->isActiveAndEnabled(); });
  return out;
}

bool Between(float a) { return a > 0 && a < 1; }

std::string Flights() {
  for (Tile* t : Active<Tile>())
    if (t->moving || t->animating) return "the item " + t->name() + (t->moving ? " flies" : " shrinks away");
  for (TileMove* m : Active<TileMove>())
    if (m->flying()) return m->gameObject()->Path() + " flies";
  return {};
}

std::string Windows() {
  for (WindowAnimation* w : Active<WindowAnimation>()) {
    if (w->closeWindow) return w->gameObject()->Path() + " closes";
    if (w->t < w->maxT) return w->gameObject()->Path() + " opens";
  }
  if (Talk* talk = Talk::instance.get(); talk && talk->visible())
    if (talk->closeWindow || talk->t < 0.9f) return "the dialogue " + std::string(talk->closeWindow ? "closes" : "opens");
  if (NewTask::IsVisible()) return "the new-task banner shows";
  if (Tutorial* tut = Tutorial::instance.get(); tut && Tutorial::Shown() && tut->cg && tut->cg->alpha < 1)
    return "the tutorial overlay fades in";
  return {};
}

std::string Fades() {
  if (Loading::Visible()) return "the loading overlay shows";
  if (GameField* f = GameField::instance.get()) {
    if (f->fieldCG && Between(f->fieldCG->alpha)) return "the board fades";
    for (GameObject* bar : {f->topUI.get(), f->bottomUI.get()})
      if (auto* g = bar ? bar->GetComponent<CanvasGroup>() : nullptr; g && Between(g->alpha))
        return "the bars slide";
  }
  for (CustomerSlot* card : Active<CustomerSlot>())
    if (card->hide) return "the card " + card->gameObject()->name + " fades out";
  if (!Active<FloatingMessage>().empty()) return "a floating message shows";
  return {};
}

}  // namespace

void RegisterGameActivity() {
  static bool added = false;
  if (added) return;
  added = true;
  Automation::AddBusyCheck(Flights);
  Automation::AddBusyCheck(Windows);
  Automation::AddBusyCheck(Fades);
}

}  // namespace mc
