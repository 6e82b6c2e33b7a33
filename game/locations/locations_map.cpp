// The locations map.
#include "game/locations/locations_map.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "game/board/game_field.h"
#include "game/ui/screen_util.h"
#include "game/services/backend.h"

namespace mc {

GameField* Locations::Board() const { return board ? board.get() : GameField::instance.get(); }

// Show hides the bars and CloseWindow brings them back, so each opening needs its close.
void Locations::ShowBars(bool shown) {
  if (GameField* f = Board()) {
    SetShown(f->topUI, shown);
    SetShown(f->bottomUI, shown);
  }
}

// Sets every slot from the stored numbers on each opening, so progress made since the last one
// shows. With "Location" at 2, slots 0, 1 and 2 are open and the others locked.
void Locations::Show() {
  ShowBars(false);
  ScreenSfx("window");
  const int opened = Backend::GetInt("Location", 0);
  const int current = Backend::GetInt("ActiveLocation", 0);
  for (auto& ref : locations) {
    LocationSlot* s = ref.get();
    if (!s) continue;
    const bool open = s->id <= opened;
    if (s->active) s->active->gameObject()->SetActive(open);
    if (s->inactive) s->inactive->gameObject()->SetActive(!open);
    SetShown(s->padlock, !open);
    SetShown(s->outline, s->id == current);
    Button* b = s->button ? s->button->GetComponent<Button>() : nullptr;
    if (b) {
      b->interactable = open;
      // Copied by value because the press comes long after this loop has ended.
      const int id = s->id;
      Wire(b, [this, id] { Choose(id); });
    }
  }
  Wire(close, [this] { CloseWindow(); });
  Wire(back, [this] { CloseWindow(); });
  t = 0;
  closing = false;
  gameObject()->SetActive(true);
  // Makes the window transparent at once; otherwise the opacity left from before could show until
  // the first Update.
  Apply();
}

void Locations::Choose(int index) {
  if (index > Backend::GetInt("Location", 0)) return;  // a locked cafe cannot be chosen
  for (auto& s : locations)
    if (s) SetShown(s->outline, s->id == index);
  Backend::SetInt("ActiveLocation", index);
  CloseWindow();
}

void Locations::CloseWindow() {
  if (closing) return;
  ScreenSfx("btn");
  ScreenSfx("window");
  closing = true;
  // The bars return as the fade begins, not when it ends.
  ShowBars(true);
}

void Locations::Apply() {
  // Opacity is full from t = 0.5. Closing from 0.9 thus stays solid for 0.1 seconds, then fades
  // over 0.125.
  if (auto* g = GetComponent<CanvasGroup>()) g->alpha = std::clamp(2 * t, 0.0f, 1.0f);
}

void Locations::Update() {
  const float dt = Time::deltaTime();
  if (closing) {
    t -= kSpeed * dt;
    if (t < 0) {
      t = 0;
      closing = false;
      gameObject()->SetActive(false);
      return;
    }
  } else {
    t = std::min(t + kSpeed * dt, kMaxT);
    if (Input::GetKeyDown(kBackKey)) CloseWindow();
  }
  Apply();
}

void Locations::RemapRefs(const RefRemapper& r) {
  r(frame); r(close); r(back); r(locations); r(board);
}

}  // namespace mc
