// Merge hints, help hand and checkmarks.
#include "game/board/merge_hints.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "game/board/game_field.h"
#include "game/ui/screen_util.h"
#include "game/services/backend.h"

namespace mc {

// Finds the closest pair that can be merged, drives its pulse and the help hand, and marks ordered
// items. UpdateHints only arms a countdown kept on the board, so several changes in a row lead to
// one search. UpdateHintsNow advances the pulse and the hand each frame and calls Search when the
// countdown ends. Search stores the pair and loads the hand's end points, wait and number of
// passes, which MoveHand then plays back.
GameField* MergeHints::Field() {
  if (!board) board = GetComponent<GameField>();
  return board.get();
}

bool MergeHints::CanShowHelpHand() {
  // With the default of 2 the hand is allowed at "Lvl" 0 and 1 (2 >= 2) and stops at 2 (2 < 3).
  return Backend::RemoteGetInt("HelpHandLvl", 2) >= Backend::GetInt("Lvl", 0) + 1;
}

void MergeHints::UpdateHints(float delay) {
  GameField* f = Field();
  if (!f) return;
  f->hintUpdated = 1;
  // The countdown is one second whatever the delay; only a delay of exactly 1 clears the hand, and
  // with handN at 0 MoveHand hides it on its next run.
  if (delay == 1 && f->hand) {
    f->handT = 0;
    f->handN = 0;
    f->hand->alpha = 0;
  }
}

void MergeHints::UpdateHintsNow() {
  GameField* f = Field();
  if (!f) return;
  const float dt = Time::deltaTime();
  Pulse(*f, dt);
  if (f->hand) MoveHand(*f, dt);
  if (f->hintUpdated > 0) {
    f->hintUpdated -= dt;
    if (f->hintUpdated <= 0) {
      f->hintUpdated = 0;
      Search();
    }
  }
}

void MergeHints::Pulse(GameField& f, float dt) {
  if (!f.hintTiles) return;
  f.hintTile += dt;
  const float every = f.TutorialStep() != -1 ? kTutorialPulse : kPulse;
  // The timer starts again from 0 after a pulse, so time beyond the interval is dropped, not
  // carried over.
  if (f.hintTile < every) return;
  if (f.hintTiles->a) f.hintTiles->a->Hint();
  if (f.hintTiles->b) f.hintTiles->b->Hint();
  f.hintTile = 0;
}

void MergeHints::MoveHand(GameField& f, float dt) {
  GameObject* hand = f.hand->gameObject();
  const bool shown = hand->activeSelf();
  // The hand points at the board's items: it has nothing to show over a
  // location, where the board has faded out.
  if (shown && (Input::GetMouseButtonDown(0) || f.TutorialStep() != -1 ||
                IsShown(f.tutorialWindow.get()) || !f.IsPlaying())) {
    f.handN = 0;
    // Also arms a new search, so the hand can come back after that second and its own wait. With
    // no passes left, the code below falls through to the line that hides it.
    UpdateHints(1);
  }
  // handN counts the passes left and handT the wait before the first. A pass fades in for half a
  // second, travels for one and fades out for half.
  if (f.handN > 0) {
    if (f.handT > 0) {
      f.handT -= dt;
      if (f.handT <= 0) {
        if (CanShowHelpHand() && f.IsPlaying()) hand->SetActive(true);
        f.hand->alpha = 0;
        hand->SetPosition(f.handA);
      }
      return;
    }
    if (f.hand->alpha >= 1) {
      // The speed is the whole distance per second, so a trip takes one second however far apart
      // the items are.
      float step = Vec3::Distance(f.handB, f.handA) * dt;
      hand->SetPosition(Vec3::MoveTowards(hand->position(), f.handB, step));
    }
    // Alpha drops below 1 here, which also stops the movement above until the hand is back at its
    // start.
    if (Vec3::Distance(hand->position(), f.handB) < 1) {
      f.hand->alpha = std::max(0.f, f.hand->alpha - 2 * dt);
      if (f.hand->alpha <= 0) {
        hand->SetPosition(f.handA);
        if (--f.handN <= 0) hand->SetActive(false);
      }
    } else {
      f.hand->alpha = std::min(1.f, f.hand->alpha + 2 * dt);
    }
    return;
  }
  if (hand->activeSelf()) hand->SetActive(false);
}

void MergeHints::Search() {
  GameField* fp = Field();
  if (!fp) return;
  GameField& f = *fp;
  Tile* bestA = nullptr;
  Tile* bestB = nullptr;
  float best = 0;
  for (int i = 0; i < GameField::kCells; ++i) {
    Tile* b = f.TileAt(i);
    // b is the item that can be dragged, so it must be unlocked and below its top level. The
    // partner a may be locked, because an unlocked item can still be dropped on it.
    if (!b || b->disableDrag || b->locked || f.TileMaxLvl(b->name())) continue;
    for (int j = 0; j < GameField::kCells; ++j) {
      Tile* a = j == i ? nullptr : f.TileAt(j);
      if (!a || a->disableDrag || !f.SameType(a, b)) continue;
      float d = Vec3::Distance(a->gameObject()->position(), b->gameObject()->position());
      // The strict comparison keeps the first pair found, in cell order, when distances are equal.
      if (!bestA || d < best) {
        bestA = a;
        bestB = b;
        best = d;
      }
    }
  }
  // The old pair goes even when no new one is found, so items that no longer match stop pulsing.
  f.hintTiles.reset();
  f.hintTile = 0;
  if (bestA) {
    f.hintTiles = TilePair{bestA, bestB};
    if (f.hand) HandForPair(f, bestA, bestB);
  } else if (f.hand) {
    HandForGenerator(f);
  }
}

void MergeHints::HandForPair(GameField& f, Tile* a, Tile* b) {
  f.hand->alpha = 0;
  f.handT = kHandDelay;
  f.handN = CanShowHelpHand() ? 3 : 0;
  // The gesture has to start from an item that can be dragged: when a is locked, it runs from b to
  // a.
  Tile* from = a->locked ? b : a;
  Tile* to = from == a ? b : a;
  f.handA = from->gameObject()->position();
  f.handB = to->gameObject()->position();
  f.hand->gameObject()->localScale = Vec3::One();
}

void MergeHints::HandForGenerator(GameField& f) {
  for (int i = 0; i < GameField::kCells; ++i) {
    Tile* g = f.TileAt(i);
    if (!g || g->maxEnergy <= 0) continue;
    f.hand->alpha = 0;
    f.handT = kHandDelay;
    // Fewer passes as the level rises: 4 at "Lvl" 0, 3 at 1, none from 4 on. CanShowHelpHand is
    // still asked when the wait ends.
    f.handN = 4 - Backend::GetInt("Lvl", 0);
    f.handB = g->gameObject()->position();
    float e = 0;
    if (auto* rt = g->GetComponent<RectTransform>()) e = rt->WorldBox().width() / 2;
    // Starts half the item's width to the right and below its centre, so the move reads as a tap
    // on it.
    f.handA = f.handB + (Vec3::Right() + Vec3::Down()) * e;
    return;
  }
}

// The mark is made a child of the item so that it moves with it; without a template nothing is
// marked.
void MergeHints::GiveCheckmark(GameField& f, Tile& item) {
  if (!f.checkmark) return;
  GameObject* mark = GameObject::Instantiate(*f.checkmark, item.gameObject());
  mark->localScale = Vec3::One();
  mark->localPosition = {};
  mark->SetActive(true);
  item.checkmark = mark;
}

void MergeHints::UpdateBoardCheckmarsk() {
  GameField* fp = Field();
  if (!fp) return;
  GameField& f = *fp;
  for (int i = 0; i < GameField::kCells; ++i) {
    Tile* item = f.TileAt(i);
    if (!item) continue;
    if (item->checkmark) {
      GameObject::Destroy(item->checkmark.get());
      // Hidden as well as destroyed, so that the old mark is out of sight before a new one may be
      // added below.
      item->checkmark->SetActive(false);
      item->checkmark.reset();
    }
    const std::string name = item->name();
    // An open delivery order and a customer card both mark what they want.
    if (!item->InBubble() && f.screen->DeliveryRushWants(name)) GiveCheckmark(f, *item);
    // An item wanted by both a delivery and an order gets a single mark.
    if (item->checkmark || item->InBubble()) continue;
    if (f.screen->IsOrdered(item)) GiveCheckmark(f, *item);
  }
  f.screen->RefreshDeliveryRush();
}

}  // namespace mc
