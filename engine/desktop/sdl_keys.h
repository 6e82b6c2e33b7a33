// The keys the window passes on to the game, the same on the desktop and in
// the browser (both read SDL's events).
#pragma once
#include <SDL.h>

#include "engine/core/input.h"

namespace mc {

// A key went down. Held Backspace repeats, as in any text field; the other
// keys press once. While a field takes text, a space is typed (as text
// input), not pressed.
inline void PassKeyDown(Input& input, const SDL_KeyboardEvent& key) {
  const SDL_Keycode k = key.keysym.sym;
  if (k == SDLK_BACKSPACE) input.PressKey(Key::Backspace);
  if (key.repeat) return;
  if (k == SDLK_RETURN || k == SDLK_KP_ENTER) input.PressKey(Key::Return);
  if (k == SDLK_ESCAPE || k == SDLK_AC_BACK) input.PressKey(Key::Escape);
  if (k == SDLK_SPACE && !input.textInputWanted()) {
    input.PressKey(Key::Space);
    input.SetKeyHeld(Key::Space, true);
  }
  if (k == SDLK_F3) input.PressKey(Key::F3);
}

}  // namespace mc
