// The game's answers to "is anything still under way?".
#include "app/mergecase/game_activity.h"

#include <cstdint>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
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

// The components the checks below look at, on the shown parts of the
// loaded scenes, found in one walk of the trees and kept while the trees
// keep their shape (the tree version): the checks run every few frames of
// a wait, and most of those frames change no tree.
struct Watched {
  const Engine* engine = nullptr;
  std::uint64_t version = 0;
  std::vector<Tile*> tiles;
  std::vector<TileMove*> moves;
  std::vector<WindowAnimation*> windows;
  std::vector<CustomerSlot*> cards;
  std::vector<FloatingMessage*> messages;
};

template <typename T>
void Keep(Component* c, std::vector<T*>& out) {
  if (T* t = detail::ComponentAs<T>(c)) out.push_back(t);
}

// Whether a component's class is one of the watched kinds, known by class:
// most components (pictures, labels, buttons) are none of them.
bool Watchable(Component* c) {
  static std::unordered_map<std::type_index, bool> byClass;
  auto [it, fresh] = byClass.try_emplace(std::type_index(typeid(*c)), false);
  if (fresh)
    it->second = dynamic_cast<Tile*>(c) || dynamic_cast<TileMove*>(c) || dynamic_cast<WindowAnimation*>(c) ||
                 dynamic_cast<CustomerSlot*>(c) || dynamic_cast<FloatingMessage*>(c);
  return it->second;
}

void Walk(const GameObject& obj, Watched& w) {
  for (const auto& c : obj.components()) {
    if (!c->alive() || !Watchable(c.get())) continue;
    Keep(c.get(), w.tiles);
    Keep(c.get(), w.moves);
    Keep(c.get(), w.windows);
    Keep(c.get(), w.cards);
    Keep(c.get(), w.messages);
  }
  for (const auto& ch : obj.children())
    if (ch->activeSelf()) Walk(*ch, w);
}

const Watched& Watch() {
  static Watched w;
  const Engine* e = Engine::CurrentOrNull();
  if (w.engine == e && w.version == GameObject::treeVersion()) return w;
  w = Watched{};
  w.engine = e;
  w.version = GameObject::treeVersion();
  if (!e) return w;
  for (Scene* s : Engine::Current().scenes().loadedScenes())
    for (auto& root : s->roots)
      if (root->alive()) Walk(*root, w);
  return w;
}

// Of those, the ones of kind T that are active and enabled now, in tree order.
template <typename T>
std::vector<T*> Active(std::vector<T*> Watched::*kind) {
  std::vector<T*> out = Watch().*kind;
  std::erase_if(out, [](T* c) { return !c->isActiveAndEnabled(); });
  return out;
}

bool Between(float a) { return a > 0 && a < 1; }

std::string Flights() {
  for (Tile* t : Active(&Watched::tiles))
    if (t->moving || t->animating) return "the item " + t->name() + (t->moving ? " flies" : " shrinks away");
  for (TileMove* m : Active(&Watched::moves))
    if (m->flying()) return m->gameObject()->Path() + " flies";
  return {};
}

std::string Windows() {
  for (WindowAnimation* w : Active(&Watched::windows)) {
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
  for (CustomerSlot* card : Active(&Watched::cards))
    if (card->hide) return "the card " + card->gameObject()->name + " fades out";
  if (!Active(&Watched::messages).empty()) return "a floating message shows";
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
