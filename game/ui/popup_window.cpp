// Pop-up window.
#include "game/ui/popup_window.h"

namespace mc {

// Show and Close both run Configure first, so a missing animation is created and changed fields
// reach it before it plays.
void PopupWindow::Configure() {
  if (!anim) anim = GetComponent<WindowAnimation>();
  if (!anim) anim = gameObject()->AddComponent<WindowAnimation>();
  anim->frame = frame;
  anim->group = cg;
  anim->scaleFactor = kScale;
  anim->backKeyCloses = false;
}

void PopupWindow::Show() {
  Configure();
  anim->Show();
}

void PopupWindow::Close() {
  Configure();
  anim->Close();
}

}  // namespace mc
