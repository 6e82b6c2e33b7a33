// The named things of a location that the story addresses: characters and
// props that walk, stand and turn (InteractiveObjectComponent), target points
// (MovePoint), plain named objects (View), named holders of a state machine
// (IsoView), and objects that hold one of a list of named states
// (StateObject).
//
// Angles are degrees about the height axis. A facing angle a looks along the
// ground direction (-cos a, sin a): 0 towards -x, 90 towards +y, 180 towards
// +x, 270 (or -90) towards -y. Walking sets the facing from the walking
// direction; arriving on a move point takes the point's `destRotation`.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/iso/iso_world.h"
#include "engine/iso/quat.h"

namespace mc {

class SkeletonProvider;

// Plain named object: no data, no behaviour.
class View : public ComponentOf<View> {};

// A named holder of a state machine.
class IsoView : public ComponentOf<IsoView> {
 public:
  Ref<Animator> animator;  // when none at creation: the first in the children
  void Awake() override;
  void RemapRefs(const RefRemapper& r) override { r(animator); }
};

// A target point. Its object's name is the point's name; its placement gives
// the ground position and height.
class MovePoint : public ComponentOf<MovePoint> {
 public:
  Ref<IsoObject> isoObject;  // own placement (found at creation when none)
  // The orientation an object takes on arrival. The facing it gives is its
  // y Euler angle - 225; FacingRotation(a) makes the rotation for facing a.
  Quat destRotation = Quat::Identity();
  static Quat FacingRotation(float facing);
  float facing() const;
  // Ground position and height, or none without a placement.
  std::optional<Vec3> groundPosition() const;
  void Awake() override;
  void RemapRefs(const RefRemapper& r) override { r(isoObject); }
};

// One of a list of named states, announced when it changes.
class StateObject : public ComponentOf<StateObject> {
 public:
  std::optional<std::vector<std::string>> _states;
  std::string _currentState;
  // Optional picture per state (same order as _states): shown by the
  // object's IsoSprite while that state is current.
  std::vector<std::string> pictures;

  const std::string& currentState() const { return _currentState; }
  // A value that differs from the current one, while _states is set, is
  // stored and announced; any other write is ignored.
  void SetCurrentState(const std::string& value);
  // Position of the current state in _states; -1 when absent or no states.
  int currentIndex() const;
  bool HasState(const std::string& name) const;
  // Listeners of CurrentStateChanged, called with the new state.
  using Listener = std::function<void(const std::string&)>;
  void AddCurrentStateChanged(Listener fn) { listeners_.push_back(std::move(fn)); }

  void Start() override;

 private:
  void ShowPicture();
  std::vector<Listener> listeners_;
};

class InteractiveObjectComponent : public ComponentOf<InteractiveObjectComponent> {
 public:
  static constexpr float kTurnSpeed = 200;  // degrees per second
  static constexpr float kWalkTimeout = 10;  // seconds before a walk stops easing

  Ref<Animator> animator;     // the state machine that draws the object (first in the children when none)
  Ref<IsoObject> isoObject;   // own placement, else the parent's
  bool fixObject = false;
  Vec3 fixOffset;
  float angle = 0;            // current facing; the built value is the start facing
  float targetAngle = 0;      // the facing it turns towards
  Vec3 defaultPos;            // the state machine object's local position at creation
  float defaultAngle = 0;
  // World rotation of the state machine's object (turned by `angle`, tilted
  // towards the viewer, or the move point's destRotation on arrival).
  Quat animatorRotation = Quat::Identity();

  // Walks to the point, then calls `action` (at once when the walk cannot start).
  void Walk(float speed, MovePoint* point, std::function<void()> action);
  // Stands on the point at once, then calls `action` (always).
  void Move(MovePoint* point, std::function<void()> action);
  // Sets the placement (ground x, y and height z).
  void MoveTo(Vec3 pos);
  // "idle" faces 0, "right" faces 270 (any letter case); the object's
  // StateObject, if it has a state of that name, switches to it as well.
  void SetState(const std::string& state);
  // The facing has (nearly) reached its target: within 5 degrees, wrapped.
  bool FinishedRotation() const;
  // Walk legs running now.
  int walking() const { return walks_; }
  // The skeleton provider among the children (none when drawn by a state machine).
  SkeletonProvider* provider() const;
  bool hasAnimator() const { return static_cast<bool>(animator); }

  // The signed angle of a walking direction (see the top of this file); a
  // zero vector faces 0.
  static float FacingOf(Vec3 direction);
  // Shortest signed turn from `from` to `to`, in (-180, 180].
  static float DeltaAngle(float from, float to);

  void Awake() override;
  void Start() override;
  void Update() override;
  void RemapRefs(const RefRemapper& r) override {
    r(animator);
    r(isoObject);
  }

 private:
  Routine WalkLeg(float speed, Ref<MovePoint> point, Vec3 fixedTarget, std::function<void()> end);
  void FaceProvider(float facing);
  int walks_ = 0;
};

}  // namespace mc
