// Draw order of what the builders add to the board screen.
#include "game/screens/screen_layout.h"

#include "engine/core/game_object.h"
#include "game/board/game_field.h"

namespace mc {

void BelowMessageBox(GameObject* window, GameField& f) {
  if (f.messageBox && f.messageBox->parent() == window->parent())
    window->SetSiblingIndex(f.messageBox->GetSiblingIndex());
}

void BelowWindows(GameObject* button, GameField& f) {
  for (const Ref<GameObject>* w : {&f.storageWindow, &f.itemInfo, &f.messageBox}) {
    if (*w && (*w)->parent() == button->parent()) {
      button->SetSiblingIndex((*w)->GetSiblingIndex());
      return;
    }
  }
}

}  // namespace mc
