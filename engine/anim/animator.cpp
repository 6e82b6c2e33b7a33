// The headless animation state machine.
#include "engine/anim/animator.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace mc {
namespace {

// Steps a named-state machine through time and picks the picture to show for it. Update passes the
// frame time to Advance, which moves time_ on, then takes ready transitions or follows `next`
// until a state comes to rest. Parameter setters write into values_, a per-machine copy of the
// controller's defaults that EnsureValues rebuilds when the controller changes; ReadyTransition
// and ConditionsHold read it back. The controller itself is shared and stays untouched.
// Transitions and `next` are followed without checking that their target exists, so the controller
// data should pass Validate first.
const std::vector<AnimatorControllerParameter>& NoParameters() {
  static const std::vector<AnimatorControllerParameter> none;
  return none;
}

// Picture i of n over a state's time.
const std::string* FrameAt(const std::vector<std::string>& frames, float time, float length, bool loop) {
  // Null here means no pictures at all, which lets CurrentPicture fall back from the back list to
  // the front list.
  if (frames.empty()) return nullptr;
  const int n = static_cast<int>(frames.size());
  // Without a length there is nothing to divide by: a looping state shows its first picture, any
  // other its last, as if it had already ended.
  if (length <= 0) return &frames[loop ? 0 : n - 1];
  float t = time / length;
  if (loop) t -= std::floor(t);
  int i = static_cast<int>(t * static_cast<float>(n));
  // A state that has run out gives i == n or more and holds the last picture. With 4 pictures over
  // 2 s, time 1.2 gives 0.6 * 4 = 2.4, so picture 2; time 2 gives 4, cut back to 3. In a loop,
  // reaching n can come only from rounding and wraps to 0.
  if (i >= n) i = loop ? 0 : n - 1;
  if (i < 0) i = 0;
  return &frames[static_cast<std::size_t>(i)];
}

}  // namespace

// The first match in list order wins. The pointer leads into `states`, so it holds only as long as
// that vector is not changed.
const AnimatorStateDef* AnimatorController::FindState(const std::string& name) const {
  for (auto& s : states)
    if (s.name == name) return &s;
  return nullptr;
}

const AnimatorControllerParameter* AnimatorController::FindParameter(const std::string& name) const {
  for (auto& p : parameters)
    if (p.name == name) return &p;
  return nullptr;
}

// Stops at the first problem and returns its text. Advance relies on what is checked here, above
// all that the `to` and `next` names exist, since it uses the looked-up state without a null test.
std::string AnimatorController::Validate() const {
  for (std::size_t i = 0; i < parameters.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (parameters[i].name == parameters[j].name) return "parameter \"" + parameters[i].name + "\" twice";
  for (std::size_t i = 0; i < states.size(); ++i) {
    const auto& s = states[i];
    if (s.name.empty()) return "a state without a name";
    // Written as a negated >= so that NaN fails too; infinity is caught by the second test. Length
    // 0 is allowed.
    if (!(s.length >= 0) || !std::isfinite(s.length)) return "state \"" + s.name + "\": length must be 0 or more";
    if (!std::isfinite(s.speed)) return "state \"" + s.name + "\": speed must be a number";
    if (!s.next.empty() && !FindState(s.next)) return "state \"" + s.name + "\": next state \"" + s.next + "\" does not exist";
    for (std::size_t j = 0; j < i; ++j)
      if (states[j].name == s.name) return "state \"" + s.name + "\" twice";
  }
  if (!defaultState.empty() && !FindState(defaultState))
    return "default state \"" + defaultState + "\" does not exist";
  for (auto& t : transitions) {
    if (!t.from.empty() && !FindState(t.from)) return "transition from unknown state \"" + t.from + "\"";
    if (!FindState(t.to)) return "transition to unknown state \"" + t.to + "\"";
    for (auto& c : t.conditions) {
      const auto* p = FindParameter(c.parameter);
      if (!p) return "transition to \"" + t.to + "\": unknown parameter \"" + c.parameter + "\"";
      // Bool and Trigger live in the same bool of a Value and take If or IfNot; Float and Int take
      // the comparing modes. A mismatch would make ConditionsHold read a field that the setters
      // for that type do not write.
      const bool flagLike = p->type == AnimatorControllerParameterType::Bool ||
                            p->type == AnimatorControllerParameterType::Trigger;
      const bool flagMode = c.mode == AnimatorConditionMode::If || c.mode == AnimatorConditionMode::IfNot;
      if (flagLike != flagMode)
        return "transition to \"" + t.to + "\": condition on \"" + c.parameter + "\" does not fit its type";
      if (p->type == AnimatorControllerParameterType::Trigger && c.mode != AnimatorConditionMode::If)
        return "transition to \"" + t.to + "\": a trigger can only be waited for";
    }
  }
  return {};
}

// ------------------------------------------------------------ parameters

void Animator::EnsureValues() const {
  const AnimatorController* c = controller.get();
  // Values are kept while the controller and its parameter count stay the same, so calling this
  // before each access is cheap and does not undo what was set. Another controller starts from its
  // own defaults, and values set under the old one are dropped.
  if (valuesFor_ == c && (!c || values_.size() == c->parameters.size())) return;
  valuesFor_ = c;
  values_.clear();
  if (!c) return;
  values_.resize(c->parameters.size());
  for (std::size_t i = 0; i < values_.size(); ++i) {
    const auto& p = c->parameters[i];
    values_[i] = Value{p.defaultFloat, p.defaultInt, p.defaultBool};
  }
}

// Name and type must both match, so SetBool on a trigger finds nothing and logs. The pointer leads
// into values_ and should be used at once: the next rebuild makes it stale.
Animator::Value* Animator::FindValue(const std::string& name, AnimatorControllerParameterType type,
                                     const char* what) {
  EnsureValues();
  if (controller) {
    const auto& ps = controller->parameters;
    for (std::size_t i = 0; i < ps.size(); ++i)
      if (ps[i].name == name && ps[i].type == type) return &values_[i];
  }
  Log::Warn(std::string("Animator: no ") + what + " parameter " + name + " on " +
            (gameObject() ? gameObject()->name : std::string("?")));
  return nullptr;
}

// The silent twin of FindValue. GetBool probes two types in turn, and a miss on the first is no
// error there.
const Animator::Value* Animator::FindValueConst(const std::string& name,
                                                AnimatorControllerParameterType type) const {
  EnsureValues();
  if (!controller) return nullptr;
  const auto& ps = controller->parameters;
  for (std::size_t i = 0; i < ps.size(); ++i)
    if (ps[i].name == name && ps[i].type == type) return &values_[i];
  return nullptr;
}

void Animator::SetFloat(const std::string& name, float v) {
  if (auto* x = FindValue(name, AnimatorControllerParameterType::Float, "float")) x->f = v;
}
void Animator::SetInt(const std::string& name, int v) {
  if (auto* x = FindValue(name, AnimatorControllerParameterType::Int, "int")) x->i = v;
}
void Animator::SetBool(const std::string& name, bool v) {
  if (auto* x = FindValue(name, AnimatorControllerParameterType::Bool, "bool")) x->b = v;
}
void Animator::SetTrigger(const std::string& name) {
  if (auto* x = FindValue(name, AnimatorControllerParameterType::Trigger, "trigger")) x->b = true;
}
void Animator::ResetTrigger(const std::string& name) {
  if (auto* x = FindValue(name, AnimatorControllerParameterType::Trigger, "trigger")) x->b = false;
}
float Animator::GetFloat(const std::string& name) const {
  auto* x = FindValueConst(name, AnimatorControllerParameterType::Float);
  return x ? x->f : 0;
}
int Animator::GetInt(const std::string& name) const {
  auto* x = FindValueConst(name, AnimatorControllerParameterType::Int);
  return x ? x->i : 0;
}
bool Animator::GetBool(const std::string& name) const {
  if (auto* x = FindValueConst(name, AnimatorControllerParameterType::Bool)) return x->b;
  // A trigger reads as true from SetTrigger until a transition uses it up or ResetTrigger clears
  // it.
  auto* t = FindValueConst(name, AnimatorControllerParameterType::Trigger);
  return t && t->b;
}
bool Animator::HasParameter(const std::string& name) const {
  return controller && controller->FindParameter(name) != nullptr;
}
const std::vector<AnimatorControllerParameter>& Animator::parameters() const {
  return controller ? controller->parameters : NoParameters();
}

void Animator::ResetParameters() {
  // Forgetting the controller makes EnsureValues see a change and refill from the defaults.
  valuesFor_ = nullptr;
  EnsureValues();
}

// ------------------------------------------------------------ states

void Animator::Enter(const std::string& state, float time) {
  current_ = state;
  time_ = time;
}

bool Animator::HasState(const std::string& state) const {
  return controller && controller->FindState(state) != nullptr;
}

// Skips transitions and their conditions and leaves triggers set. Playing the state already
// running restarts it.
bool Animator::Play(const std::string& state, float normalizedTime) {
  const AnimatorStateDef* s = controller ? controller->FindState(state) : nullptr;
  if (!s) {
    Log::Warn("Animator: no state " + state + " on " + (gameObject() ? gameObject()->name : std::string("?")));
    return false;
  }
  // The fraction is turned into seconds: 0.5 in a state of 2 s starts at 1 s. NaN or infinity
  // starts at 0.
  Enter(s->name, std::isfinite(normalizedTime) ? normalizedTime * s->length : 0);
  return true;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int /*layer*/) const {
  AnimatorStateInfo info;
  const AnimatorStateDef* s = nullptr;
  if (controller) {
    s = controller->FindState(current_);
    // Before the first Advance no state has been entered, so the one Advance would enter is
    // reported, at time 0. A name that the present controller lacks gives an empty info instead.
    if (!s && current_.empty()) {
      s = controller->FindState(controller->defaultState);
      if (!s && !controller->states.empty()) s = &controller->states.front();
    }
  }
  if (!s) return info;
  info.name = s->name;
  info.length = s->length;
  info.loop = s->loop;
  const float t = playback_ ? playbackTime : (current_.empty() ? 0.f : time_);
  // A state of length 0 counts as finished, which also avoids dividing by zero.
  info.normalizedTime = s->length > 0 ? t / s->length : 1.f;
  return info;
}

void Animator::StartPlayback() {
  playback_ = true;
  // Starting from the machine's own time keeps the picture from jumping. time_ is not touched
  // during playback by Advance, so the machine goes on from there after StopPlayback.
  playbackTime = time_;
}

void Animator::StopPlayback() { playback_ = false; }

// An empty condition list holds at once. Needs a controller; an unknown parameter makes the
// transition fail rather than pass.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
  for (auto& c : t.conditions) {
    const auto* p = controller->FindParameter(c.parameter);
    if (!p) return false;
    const Value* v = FindValueConst(c.parameter, p->type);
    if (!v) return false;
    bool ok = false;
    switch (c.mode) {
      case AnimatorConditionMode::If: ok = v->b; break;
      case AnimatorConditionMode::IfNot: ok = !v->b; break;
      case AnimatorConditionMode::Greater:
        ok = p->type == AnimatorControllerParameterType::Int ? v->i > c.threshold : v->f > c.threshold;
        break;
      case AnimatorConditionMode::Less:
        ok = p->type == AnimatorControllerParameterType::Int ? v->i < c.threshold : v->f < c.threshold;
        break;
      case AnimatorConditionMode::Equals:
        // For an int the threshold is cut to a whole number, so 2.7 compares as 2. Greater and
        // Less keep the fraction: 3 > 2.7 holds.
        ok = p->type == AnimatorControllerParameterType::Int ? v->i == static_cast<int>(c.threshold)
                                                             : v->f == c.threshold;
        break;
      case AnimatorConditionMode::NotEqual:
        ok = p->type == AnimatorControllerParameterType::Int ? v->i != static_cast<int>(c.threshold)
                                                             : v->f != c.threshold;
        break;
    }
    if (!ok) return false;
  }
  return true;
}

// Clears just the triggers named by the transition taken; others stay set and can still fire
// later, even within the same Advance.
void Animator::ConsumeTriggers(const AnimatorTransition& t) {
  for (auto& c : t.conditions) {
    const auto* p = controller->FindParameter(c.parameter);
    if (p && p->type == AnimatorControllerParameterType::Trigger)
      if (auto* v = FindValue(c.parameter, p->type, "trigger")) v->b = false;
  }
}

// List order is the priority: the first transition that fits is taken.
const AnimatorTransition* Animator::ReadyTransition(bool ended) const {
  for (auto& t : controller->transitions) {
    if (!t.from.empty() && t.from != current_) continue;
    // Without this, an any-state transition whose bool stays true would restart its own target on
    // each advance. A transition that names the current state in `from` may still lead back into
    // it.
    if (t.from.empty() && t.to == current_) continue;
    if (t.hasExitTime && !ended) continue;
    if (ConditionsHold(t)) return &t;
  }
  return nullptr;
}

void Animator::Advance(float dt) {
  if (!controller || controller->states.empty()) return;
  EnsureValues();
  // Covers the first advance and a controller swapped for one without the current state, so the
  // lookups below find a state.
  if (current_.empty() || !controller->FindState(current_)) {
    const AnimatorStateDef* d = controller->FindState(controller->defaultState);
    Enter(d ? d->name : controller->states.front().name, 0);
  }
  if (playback_) return;
  // A zero, negative or NaN step moves no time but still lets transitions fire, so Advance(0)
  // applies a parameter just set.
  if (!(dt > 0) || !std::isfinite(dt)) dt = 0;
  const AnimatorStateDef* s = controller->FindState(current_);
  time_ += dt * speed * s->speed;
  // A chain of states that end at once (length 0) must still come to rest:
  // at most one switch per state a frame.
  for (std::size_t hops = 0; hops <= controller->states.size(); ++hops) {
    const bool ended = time_ >= s->length;
    if (const AnimatorTransition* t = ReadyTransition(ended)) {
      // Time beyond the end is carried into the next state, so long frames do not slow a chain:
      // length 1 at time 1.25 enters the target at 0.25. A transition that does not wait for the
      // end starts its target at 0.
      const float left = ended && t->hasExitTime ? time_ - s->length : 0;
      ConsumeTriggers(*t);
      Enter(t->to, 0);
      s = controller->FindState(current_);
      time_ = left;
      continue;
    }
    if (!ended) break;
    // Tested before the loop flag, so a looping state that names a `next` leaves after one round.
    if (!s->next.empty()) {
      const float left = time_ - s->length;
      Enter(s->next, 0);
      s = controller->FindState(current_);
      time_ = left;
      continue;
    }
    // A loop of 2 s at time 5 goes on at 1. A state that does not loop keeps counting past its
    // length, and FrameAt holds its last picture.
    if (s->loop && s->length > 0) time_ = std::fmod(time_, s->length);
    break;
  }
}

std::string Animator::CurrentPicture(bool back) const {
  AnimatorStateInfo info = GetCurrentAnimatorStateInfo(0);
  if (info.name.empty()) return {};
  // A filled name proves that the controller exists and has this state, so neither needs a test
  // here.
  const AnimatorStateDef* s = controller->FindState(info.name);
  const float t = playback_ ? playbackTime : time_;
  const std::string* f = nullptr;
  if (back) f = FrameAt(s->backFrames, t, s->length, s->loop);
  if (!f) f = FrameAt(s->frames, t, s->length, s->loop);
  return f ? *f : std::string();
}

void Animator::Awake() { EnsureValues(); }

void Animator::Update() { Advance(Time::deltaTime()); }

}  // namespace mc
