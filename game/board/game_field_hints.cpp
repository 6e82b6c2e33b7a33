// Merge hints (a pair of equal items that pulses), the help hand that shows
// the gesture, and the order checkmarks on the board.
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "game/board/game_field.h"
#include "game/services/backend.h"

namespace mc {

// Keeps a pulsing merge pair, a gesture hand and the order marks on the board up to date.
// UpdateHints only restarts a one-second countdown, and with a delay of exactly 1 it also silences
// the hand; UpdateHintsNow advances the timers by the frame time and calls SearchHints when that
// countdown ends. The search stores the pair in hintTiles and the hand's path, wait and passes in
// handA, handB, handT and handN, which UpdateHand then plays. The checkmarks are rebuilt
// independently of all this.
void GameField::UpdateHints(float delay) {
  hintUpdated = 1;
  if (delay == 1 && hand) {
    handT = 0;
    handN = 0;
    hand->alpha = 0;
  }
}

// With the default of 2, a stored Lvl of 0 or 1 passes and 2 does not.
bool GameField::CanShowHelpHand() const {
  return Backend::RemoteGetInt("HelpHandLvl", 2) >= Backend::GetInt("Lvl", 0) + 1;
}

void GameField::UpdateHintsNow() {
  const float dt = Time::deltaTime();
  if (hintTiles && (!hintTiles->a || !hintTiles->b)) hintTiles.reset();
  if (hintTiles) {
    hintTile += dt;
    const float every = TutorialStep() != -1 ? 1.0f : 4.0f;
    if (hintTile >= every) {
      hintTiles->a->Hint();
      hintTiles->b->Hint();
      hintTile = 0;
    }
  }
  if (hand) UpdateHand(dt);
  // Zero means no search is pending; calls to UpdateHints within the same second restart the wait
  // and so end in one search.
  if (hintUpdated > 0) {
    hintUpdated -= dt;
    if (hintUpdated <= 0) {
      hintUpdated = 0;
      SearchHints();
    }
  }
}

void GameField::UpdateHand(float dt) {
  GameObject* h = hand->gameObject();
  const bool tutorialShown = tutorialWindow && tutorialWindow->activeInHierarchy();
  if (h->activeSelf() && (Input::GetMouseButtonDown(0) || TutorialStep() != -1 || tutorialShown)) {
    handN = 0;
    UpdateHints(1);
  }
  if (handN > 0) {
    if (handT > 0) {
      handT -= dt;
      if (handT <= 0) {
        if (CanShowHelpHand()) h->SetActive(true);
        hand->alpha = 0;
        h->SetPosition(handA);
      }
    } else {
      Vec3 at = h->position();
      if (hand->alpha >= 1) {
        // The step is the whole path times dt, so a trip lasts about a second whatever its length;
        // it starts only once the hand has fully faded in.
        at = Vec3::MoveTowards(at, handB, Vec3::Distance(handB, handA) * dt);
        h->SetPosition(at);
      }
      if (Vec3::Distance(at, handB) < 1) {
        hand->alpha = std::max(0.0f, hand->alpha - 2 * dt);
        if (hand->alpha <= 0) {
          h->SetPosition(handA);
          if (--handN <= 0) h->SetActive(false);
        }
      } else {
        hand->alpha = std::min(1.0f, hand->alpha + 2 * dt);
      }
    }
  }
  if (handN <= 0 && h->activeSelf()) h->SetActive(false);
}

void GameField::SearchHints() {
  hintTiles.reset();
  hintTile = 0;
  float best = 0;
  for (auto& cb : field) {
    Tile* b = cb ? cb->tile() : nullptr;
    // b must be unlocked while a may be locked, so at least one of the pair can be dragged.
    if (!b || b->disableDrag || b->locked || TileMaxLvl(b->gameObject()->name)) continue;
    for (auto& ca : field) {
      if (ca.get() == cb.get()) continue;
      Tile* a = ca ? ca->tile() : nullptr;
      if (!a || a->disableDrag || !SameType(a, b)) continue;
      const float d = Vec3::Distance(a->gameObject()->position(), b->gameObject()->position());
      if (!hintTiles || d < best) {
        hintTiles = TilePair{Ref<Tile>(a), Ref<Tile>(b)};
        best = d;
      }
    }
  }
  if (!hand) return;
  if (hintTiles) {
    hand->alpha = 0;
    handT = 3;
    handN = CanShowHelpHand() ? 3 : 0;
    Tile* a = hintTiles->a.get();
    Tile* b = hintTiles->b.get();
    Tile* moving = a->locked ? b : a;
    Tile* other = moving == a ? b : a;
    handA = moving->gameObject()->position();
    handB = other->gameObject()->position();
    hand->gameObject()->localScale = Vec3::One();
    return;
  }
  for (auto& c : field) {
    Tile* g = c ? c->tile() : nullptr;
    if (!g || g->maxEnergy <= 0) continue;
    hand->alpha = 0;
    handT = 3;
    // Lvl 0 gives 4 passes and Lvl 3 gives 1; from 4 on there are none, and CanShowHelpHand can
    // still keep the hand hidden.
    handN = 4 - Backend::GetInt("Lvl", 0);
    handB = g->gameObject()->position();
    float e = 50;
    if (auto* rt = g->gameObject()->GetComponent<RectTransform>()) e = rt->WorldBox().width() / 2;
    handA = handB + (Vec3::Right() + Vec3::Down()) * e;
    return;
  }
}

void GameField::UpdateBoardCheckmarsk() {
  for (auto& c : field) {
    Tile* t = c ? c->tile() : nullptr;
    if (!t) continue;
    if (GameObject* mark = t->checkmark.get()) {
      mark->SetActive(false);
      GameObject::Destroy(mark);
    }
    // Dropped before the test below, so an item that is no longer ordered ends up without a mark.
    t->checkmark.reset();
    if (t->InBubble() || !screenHooks.isOrdered || !screenHooks.isOrdered(t)) continue;
    t->checkmark = AttachOverlay(checkmark, t, true);
  }
}

}  // namespace mc
