// Per-frame input edges.
#include "engine/core/input.h"

#include "engine/core/engine.h"

namespace mc {

void Input::SetPointer(Vec3 position, bool held) {
  pending_.pointer = position;
  pending_.held = held;
}

void Input::BeginFrame() {
  // Both edges compare the new state with the previous frame's held_, so they must be computed
  // before held_ is overwritten below. A press and release that both arrive between two frames
  // leave no edge.
  down_ = pending_.held && !held_;
  up_ = !pending_.held && held_;
  const Vec3 lastPointer = pointer_;
  held_ = pending_.held;
  pointer_ = pending_.pointer;
  // A count set by the backend stays in pending_ across frames; at 0, a held pointer counts as one
  // touch. A finger list replaces either value further down.
  touches_ = pending_.touches > 0 ? pending_.touches : (held_ ? 1 : 0);
  keys_ = pending_.keys;
  // A press counts as held for its own frame even if keysHeld was not set.
  for (std::size_t k = 0; k < keys_.size(); ++k) heldKeys_[k] = pending_.keysHeld[k] || keys_[k];
  pending_.keys.fill(false);
  scroll_ = pending_.scroll;
  pending_.scroll = 0;
  // Fingers: each keeps its id; its phase comes from the previous frame.
  std::vector<Touch> next;
  // Looks in fingers_, which still holds the previous frame's list until next is moved in at the
  // end.
  auto phaseOf = [&](int id, Vec3 pos) {
    for (const Touch& t : fingers_)
      if (t.fingerId == id && t.phase != TouchPhase::Ended)
        return t.position == pos ? TouchPhase::Stationary : TouchPhase::Moved;
    return TouchPhase::Began;
  };
  if (!pending_.fingers.empty()) {
    for (auto& [id, pos] : pending_.fingers) next.push_back({id, pos, phaseOf(id, pos)});
    pending_.fingers.clear();
    touches_ = static_cast<int>(next.size());
  } else if (held_) {
    // pointer_ is already the new position here, hence the comparison with lastPointer.
    next.push_back({0, pointer_, down_ ? TouchPhase::Began : (pointer_ == lastPointer ? TouchPhase::Stationary : TouchPhase::Moved)});
  }
  fingers_ = std::move(next);
  text_ = std::move(pending_.text);
  // A moved-from string has unspecified content, so it is cleared explicitly.
  pending_.text.clear();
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
Touch Input::GetTouch(int n) {
  auto* i = In();
  if (!i || n < 0 || n >= static_cast<int>(i->fingers_.size())) return {};
  return i->fingers_[static_cast<std::size_t>(n)];
}
float Input::mouseScrollDelta() { auto* i = In(); return i ? i->scroll_ : 0.f; }
bool Input::GetKeyDown(Key k) { auto* i = In(); return i && i->keys_[static_cast<int>(k)]; }
bool Input::GetKey(Key k) { auto* i = In(); return i && i->heldKeys_[static_cast<int>(k)]; }
const std::string& Input::inputString() {
  // Gives the returned reference something to bind to when there is no current engine.
  static const std::string none;
  auto* i = In();
  return i ? i->text_ : none;
}
void Input::SetTextInputWanted(bool wanted) {
  if (auto* i = In()) i->textInputWanted_ = wanted;
}

}  // namespace mc
