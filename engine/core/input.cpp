// Per-frame input edges.
#include "engine/core/input.h"

#include "engine/core/engine.h"

namespace mc {

void Input::SetPointer(Vec3 position, bool held) {
  pendingPointer_ = position;
  pendingHeld_ = held;
}

void Input::BeginFrame() {
  down_ = pendingHeld_ && !held_;
  up_ = !pendingHeld_ && held_;
  held_ = pendingHeld_;
  pointer_ = pendingPointer_;
  touches_ = pendingTouches_ > 0 ? pendingTouches_ : (held_ ? 1 : 0);
  keys_ = pendingKeys_;
  for (std::size_t k = 0; k < keys_.size(); ++k) heldKeys_[k] = pendingKeysHeld_[k] || keys_[k];
  pendingKeys_.fill(false);
}

namespace {
Input* In() {
  Engine* e = Engine::CurrentOrNull();
  return e ? &e->input() : nullptr;
}
}  // namespace

Vec3 Input::mousePosition() { auto* i = In(); return i ? i->pointer_ : Vec3{}; }
bool Input::GetMouseButton(int b) { auto* i = In(); return i && b == 0 && i->held_; }
bool Input::GetMouseButtonDown(int b) { auto* i = In(); return i && b == 0 && i->down_; }
bool Input::GetMouseButtonUp(int b) { auto* i = In(); return i && b == 0 && i->up_; }
int Input::touchCount() { auto* i = In(); return i ? i->touches_ : 0; }
bool Input::GetKeyDown(Key k) { auto* i = In(); return i && i->keys_[static_cast<int>(k)]; }
bool Input::GetKey(Key k) { auto* i = In(); return i && i->heldKeys_[static_cast<int>(k)]; }

}  // namespace mc
