// Animation state machines: named parameters (float, int, bool, trigger) with
// defaults, named states with a length, and transitions between them.
//
// The machine is headless: time advances with the frame (Update) or by hand
// (Advance), a state ends when its length has passed, and the window draws
// the current state's picture for the elapsed time. No bones, no blending:
// a transition switches at once.
//
// When a state's time reaches its length:
//   - a transition out of it whose conditions hold (and that waits for the
//     end, `hasExitTime`) is taken;
//   - else the state's `next` state follows, when it names one;
//   - else a looping state starts over, and any other state holds its end.
// Transitions without exit time are taken on the first advance on which
// their conditions hold; a trigger is used up by the transition that takes it.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"

namespace mc {

enum class AnimatorControllerParameterType { Float, Int, Bool, Trigger };

struct AnimatorControllerParameter {
  std::string name;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Bool;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

struct AnimatorStateDef {
  std::string name;
  float length = 1;       // seconds; a state of length 0 ends on its first advance
  bool loop = false;
  std::string next;       // state that follows when this one ends (empty: none)
  float speed = 1;        // multiplies the machine's time in this state
  // Pictures shown evenly over the length, seen from the front and from the
  // back (the window picks by the facing; an empty back list uses the front).
  std::vector<std::string> frames, backFrames;
};

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
  std::string parameter;
  AnimatorConditionMode mode = AnimatorConditionMode::If;  // triggers use If
  float threshold = 0;
};

struct AnimatorTransition {
  std::string from;  // empty: from any state (never into the state it is in)
  std::string to;
  std::vector<AnimatorCondition> conditions;  // all must hold
  bool hasExitTime = false;                    // taken only when `from` has ended
};

// The set-up data of a machine (states, transitions, parameters), shared by
// every copy of the object.
struct AnimatorController {
  std::vector<AnimatorControllerParameter> parameters;
  std::vector<AnimatorStateDef> states;
  std::vector<AnimatorTransition> transitions;
  std::string defaultState;  // empty: the first state

  const AnimatorStateDef* FindState(const std::string& name) const;   // exact name
  const AnimatorControllerParameter* FindParameter(const std::string& name) const;
  // Empty when the data is consistent, else what is wrong (states named by
  // transitions and `next` exist, conditions name parameters, lengths >= 0).
  std::string Validate() const;
};

// The current state of one layer (the machine has layer 0 only).
struct AnimatorStateInfo {
  std::string name;          // empty when the machine has no state
  float length = 0;          // seconds
  float normalizedTime = 0;  // elapsed / length: 0 at the start, 1 at the end, above 1 after loops
  bool loop = false;
  bool IsName(const std::string& n) const { return name == n; }
};

class Animator : public ComponentOf<Animator> {
 public:
  std::shared_ptr<const AnimatorController> controller;
  float speed = 1;  // time scale of this machine
  // The window shows the states' back pictures (the object faces away).
  bool back = false;

  // Parameters by name; an unknown name or a parameter of another type is
  // logged ("Animator: no bool parameter X on OBJ") and ignored, reads give
  // the type's zero.
  void SetFloat(const std::string& name, float v);
  void SetInt(const std::string& name, int v);
  void SetBool(const std::string& name, bool v);
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  float GetFloat(const std::string& name) const;
  int GetInt(const std::string& name) const;
  bool GetBool(const std::string& name) const;
  bool HasParameter(const std::string& name) const;
  // The controller's parameters with their defaults (empty without a controller).
  const std::vector<AnimatorControllerParameter>& parameters() const;
  // Every parameter back to its default, triggers reset.
  void ResetParameters();

  // Switches to the named state at once, from the start (or from
  // `normalizedTime`). An unknown state is logged and changes nothing.
  // Returns whether the state exists.
  bool Play(const std::string& state, float normalizedTime = 0);
  bool HasState(const std::string& state) const;
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
  const std::string& currentState() const { return current_; }
  // Seconds spent in the current state.
  float stateTime() const { return time_; }

  // Playback mode: while it lasts the machine's own time stands still and
  // `playbackTime` (seconds into the current state) is shown instead.
  void StartPlayback();
  void StopPlayback();
  bool inPlayback() const { return playback_; }
  float playbackTime = 0;

  // Moves the machine's time on by `dt` seconds (times speed).
  void Advance(float dt);
  // The picture of the current state at the current time; `back` picks the
  // back view. Empty when the state has no pictures.
  std::string CurrentPicture(bool back = false) const;

  void Awake() override;
  void Update() override;

 private:
  struct Value { float f = 0; int i = 0; bool b = false; };
  void EnsureValues() const;
  Value* FindValue(const std::string& name, AnimatorControllerParameterType type, const char* what);
  const Value* FindValueConst(const std::string& name, AnimatorControllerParameterType type) const;
  bool ConditionsHold(const AnimatorTransition& t) const;
  void ConsumeTriggers(const AnimatorTransition& t);
  const AnimatorTransition* ReadyTransition(bool ended) const;
  void Enter(const std::string& state, float time);

  std::string current_;
  float time_ = 0;
  bool playback_ = false;
  mutable std::vector<Value> values_;  // parallel to controller->parameters
  mutable const AnimatorController* valuesFor_ = nullptr;
};

}  // namespace mc
