// The renovation view.
#include "game/locations/renovation_view.h"

#include <algorithm>

#include "engine/core/log.h"
#include "game/board/game_field.h"
#include "game/ui/screen_util.h"
#include "game/services/backend.h"

namespace mc {

// Picks the board's location picture from a stored number, keeps that picture alone active and
// opens the renovation view by swapping the board's buttons. Lookups go through ActiveIndex, which
// reads the store afresh, so a changed number takes effect on the next Update.
int RenovationView::ActiveIndex() const {
  if (pictures.empty()) return -1;
  const std::string bp = board ? board->boardPrefix : "";
  const int stored = Backend::GetInt(bp + "ActiveLocation", 0);
  // Out-of-range numbers land on the nearest picture: with 3 pictures, 7 gives 2 and -1 gives 0.
  return std::clamp(stored, 0, static_cast<int>(pictures.size()) - 1);
}

renovation::Location* RenovationView::Active() const {
  const int i = ActiveIndex();
  return i < 0 ? nullptr : pictures[static_cast<std::size_t>(i)].get();
}

void RenovationView::Enter() {
  GameField* f = board.get();
  if (!f) return;
  if (!Active()) {
    Log::Info("No location to renovate on this board");
    return;
  }
  SetShown(f->renovationBack, true);
  for (auto* o : {&f->play, &f->renovation, &f->cafes, &f->collectables}) SetShown(*o, false);
}

void RenovationView::Update() {
  GameField* f = board.get();
  const int index = ActiveIndex();
  // The work below runs just when the index changes; shownIndex starts at -1, so the first pass
  // activates a picture without calling Build.
  if (!f || index < 0 || index == shownIndex) return;
  for (std::size_t i = 0; i < pictures.size(); ++i)
    if (pictures[i]) pictures[i]->gameObject()->SetActive(static_cast<int>(i) == index);
  // The prices follow the location the player is in.
  if (shownIndex != -1 && pictures[static_cast<std::size_t>(index)])
    pictures[static_cast<std::size_t>(index)]->Build(*f);
  shownIndex = index;
}

void LocationViewOnly::Update() {
  GameField* f = board ? board.get() : GameField::instance.get();
  // A visible renovationBack marks the renovation view as open, so Enter also hides this button.
  SetShown(button, f && !f->IsPlaying() && !IsShown(f->renovationBack.get()) && !f->IsPaused() &&
                       !f->StoryPlays());
}

void RenovationView::RemapRefs(const RefRemapper& r) {
  r(pictures); r(board);
}

void LocationViewOnly::RemapRefs(const RefRemapper& r) {
  r(button); r(board);
}

}  // namespace mc
