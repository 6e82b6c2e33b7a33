// The frame loop and the bookkeeping behind it.
#include "engine/core/engine.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace mc {
namespace {

template <typename Fn>
void Guard(const char* what, Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    Log::Error(std::string(what) + " failed: " + e.what());
  } catch (...) {
    Log::Error(std::string(what) + " failed");
  }
}
}  // namespace

Engine::Engine() : previous_(current_) { current_ = this; }

Engine::~Engine() {
  scenes_.Clear();
  routines_.clear();
  current_ = previous_;
}

void Time::SetTimeScale(float s) {
  if (!std::isfinite(s)) {
    Log::Warn("Time scale must be a finite number; keeping " + std::to_string(timeScale()));
    return;
  }
  if (Engine* e = Engine::CurrentOrNull()) e->timeScale = s < 0 ? 0 : s;
}

void Engine::Register(Component* c) {
  c->slot_ = static_cast<std::uint32_t>(components_.size());
  components_.push_back(c);
  if (!c->started_) unstarted_.push_back(c->slot_);
  ++live_;
  c->phases_ = static_cast<std::uint8_t>(c->Phases());
  if (c->phases_ & Component::kUpdatePhase) {
    c->updateSlot_ = static_cast<std::uint32_t>(updaters_.size());
    updaters_.push_back(c);
    ++liveUpdaters_;
  }
  if (c->phases_ & Component::kFixedUpdatePhase) {
    c->fixedSlot_ = static_cast<std::uint32_t>(fixedUpdaters_.size());
    fixedUpdaters_.push_back(c);
    ++liveFixedUpdaters_;
  }
}

void Engine::Unregister(Component* c) {
  if (c->slot_ < components_.size() && components_[c->slot_] == c) {
    components_[c->slot_] = nullptr;
    --live_;
  }
  if (c->updateSlot_ < updaters_.size() && updaters_[c->updateSlot_] == c) {
    updaters_[c->updateSlot_] = nullptr;
    --liveUpdaters_;
  }
  if (c->fixedSlot_ < fixedUpdaters_.size() && fixedUpdaters_[c->fixedSlot_] == c) {
    fixedUpdaters_[c->fixedSlot_] = nullptr;
    --liveFixedUpdaters_;
  }
}

void Engine::AwakeComponent(Component* c) {
  if (c->awoken_) return;
  c->awoken_ = true;
  if (c->phases_ & Component::kAwakeCall) Guard("Awake", [&] { c->Awake(); });
}

void Engine::Schedule(std::shared_ptr<RoutineState> s) { routines_.push_back(std::move(s)); }

void Engine::RunNow(const std::shared_ptr<RoutineState>& s) {
  if (!s || s->done || s->stopped || s->running || !s->handle) return;
  s->running = true;
  s->wait = WaitKind::None;
  s->handle.resume();
  s->running = false;
  // The routine awaiting this one goes on in the same phase, not a frame later.
  if (!s->done) return;
  auto p = s->parent.lock();
  if (p && p->wait == WaitKind::Child && p->child == s) {
    p->child.reset();
    RunNow(p);
  }
}

void Engine::StopRoutinesOf(const Object* owner) {
  for (auto& r : routines_)
    if (r->ownerLife && r->ownerLife->target == owner) r->stopped = true;
}

void Engine::SetPaused(bool paused) {
  if (observer_) observer_->Paused(paused);
  paused_ = paused;
  for (std::size_t i = 0; i < components_.size(); ++i)
    if (Component* c = components_[i]; c && !c->dying_)
      Guard("OnApplicationPause", [&] { c->OnApplicationPause(paused); });
}

void Engine::Quit() {
  for (std::size_t i = 0; i < components_.size(); ++i)
    if (Component* c = components_[i]; c && !c->dying_)
      Guard("OnApplicationQuit", [&] { c->OnApplicationQuit(); });
}

void Engine::QueueDestroy(GameObject* obj) { destroyObjects_.emplace_back(obj); }
void Engine::QueueDestroy(Component* c) { destroyComponents_.emplace_back(c); }

void Engine::Step(double dt) {
  if (!std::isfinite(dt)) {
    // An endless frame would never finish its fixed steps.
    Log::Warn("Engine::Step: frame time is not a finite number; the frame takes no time");
    dt = 0;
  }
  if (dt < 0) dt = 0;
  // The observer sees the frame time the frame will take, and may set another.
  if (observer_) observer_->BeginFrame(dt, input_);
  // The clocks add the frame in double: summing the float deltaTime would
  // drift from the true elapsed time and make Seconds waits late.
  const double scaled = dt * timeScale;
  unscaledDeltaTime = static_cast<float>(dt);
  deltaTime = static_cast<float>(scaled);
  unscaledTime += dt;
  realtime += dt;
  time += scaled;
  ++frameCount;

  input_.BeginFrame();
  RunFixedSteps(scaled);
  if (pointerPhase_) Guard("Pointer events", pointerPhase_);
  for (auto& p : pumps_) Guard("Frame pump", p);
  StartNew();
  UpdateAll();
  ResumeRoutines(false);
  DestroyQueued();
  Guard("Scene loading", [&] { scenes_.ProcessPending(); });
  DestroyQueued();
  Compact();
  if (observer_) observer_->EndFrame();
  if (drawPhase_) Guard("Draw", drawPhase_);
}

void Engine::Advance(double seconds, double frame) {
  if (!(frame > 0) || !std::isfinite(frame) || !std::isfinite(seconds)) {
    Log::Warn("Engine::Advance: needs a positive frame time and a finite duration");
    return;
  }
  // Whole frames of exactly `frame` seconds, and one shorter frame for the rest.
  long n = static_cast<long>(seconds / frame + 1e-9);
  for (long i = 0; i < n; ++i) Step(frame);
  double rest = seconds - n * frame;
  if (rest > 1e-9) Step(rest);
}

double Engine::SecondsToNextWake() const {
  double next = std::numeric_limits<double>::infinity();
  for (const auto& s : routines_) {
    if (s->done || s->stopped || !s->ownerLife || !s->ownerLife->target) continue;
    if (s->wait == WaitKind::RealSeconds) {
      next = std::min(next, s->until - unscaledTime);
    } else if (s->wait == WaitKind::Seconds) {
      // Scaled time stands still at a time scale of 0: such a wait is never due.
      if (timeScale > 0) next = std::min(next, (s->until - time) / timeScale);
    }
  }
  return std::max(next, 0.0);
}

void Engine::RunFixedSteps(double scaled) {
  // Counted in double: float frame times summed against 0.02f run ahead of
  // the real clock and gain a step every few hours. fixedTime comes from the
  // step count, so it never drifts. The tolerance keeps frames whose times sum to an exact
  // multiple of the step (six of 1/60 s) from losing a step to rounding.
  constexpr double kStep = 0.02;
  fixedAccumulator_ += scaled;
  const float frameDelta = deltaTime;
  while (fixedAccumulator_ >= kStep - 1e-9) {
    fixedAccumulator_ -= kStep;
    ++fixedSteps_;
    fixedTime = static_cast<double>(fixedSteps_) * kStep;
    deltaTime = Time::fixedDeltaTime;
    std::size_t n = fixedUpdaters_.size();
    for (std::size_t i = 0; i < n; ++i) {
      Component* c = fixedUpdaters_[i];
      if (c && c->started_ && !c->dying_ && c->isActiveAndEnabled())
        Guard("FixedUpdate", [&] { c->FixedUpdate(); });
    }
    ResumeRoutines(true);
  }
  deltaTime = frameDelta;
}

void Engine::StartNew() {
  // Looks at one unstarted component: starts it when it is shown and
  // enabled; else `keep` says it stays in the list, and one on a shown
  // object (waiting for its own enabled flag only) is noted as such.
  auto look = [&](std::size_t slot, bool& keep) {
    Component* c = slot < components_.size() ? components_[slot] : nullptr;
    keep = false;
    if (!c || c->started_ || c->dying_) return;
    if (!c->isActiveAndEnabled()) {
      keep = true;
      if (c->owner_ && c->owner_->activeInHierarchy()) waitingForEnabled_.push_back(slot);
      return;
    }
    c->started_ = true;
    Guard("Start", [&] { c->Start(); });
  };
  // Between full looks, a component on a hidden object can only have become
  // ready to start through an object shown, made or moved since (its own or
  // an ancestor): only the subtrees of those are looked at, with the
  // components on shown objects that wait for their own enabled flag and
  // those added since. Most frames that is a short list, while templates
  // and closed windows hold hundreds of components that have never started.
  // They are taken in creation order, as a full look takes them.
  if (!fullLookDue_ && !shownOverflow_) {
    const std::size_t tailSlot = startScanned_ < unstarted_.size() ? unstarted_[startScanned_] : components_.size();
    std::vector<std::size_t> slots = std::move(waitingForEnabled_);
    waitingForEnabled_.clear();
    const std::size_t waiting = slots.size();
    std::vector<Ref<GameObject>> shown = std::move(shown_);
    shown_.clear();
    for (const Ref<GameObject>& ref : shown) {
      GameObject* obj = ref.get();
      if (!obj || !obj->activeInHierarchy()) continue;
      CollectUnstarted(*obj, tailSlot, slots);
    }
    if (slots.size() > waiting) {
      std::sort(slots.begin(), slots.end());
      slots.erase(std::unique(slots.begin(), slots.end()), slots.end());
    }
    bool keep = false;
    for (std::size_t slot : slots) look(slot, keep);
    // Those a Start creates join the same pass.
    for (; startScanned_ < unstarted_.size(); ++startScanned_) look(unstarted_[startScanned_], keep);
    // A Start that showed, made or moved objects: a full look in this pass too.
    if (shown_.empty() && !shownOverflow_) return;
  }
  // Only components that have not started are looked at, in creation order;
  // those a Start creates join the same pass. Inactive ones stay in the list.
  // What a Start shows is looked at again next frame.
  fullLookDue_ = false;
  shown_.clear();
  shownOverflow_ = false;
  waitingForEnabled_.clear();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < unstarted_.size(); ++i) {
    const std::size_t slot = unstarted_[i];
    bool keep = false;
    look(slot, keep);
    if (keep) unstarted_[kept++] = slot;
  }
  unstarted_.resize(kept);
  startScanned_ = kept;
}

void Engine::NoteShown(GameObject* obj) {
  if (shownOverflow_ || (!shown_.empty() && shown_.back().get() == obj)) return;
  if (shown_.size() >= kShownKept) {
    shownOverflow_ = true;
    shown_.clear();
    return;
  }
  shown_.emplace_back(obj);
}

void Engine::CollectUnstarted(const GameObject& obj, std::size_t below, std::vector<std::size_t>& slots) const {
  for (const auto& c : obj.components_)
    if (!c->started_ && !c->dying_ && c->slot_ < below && c->slot_ < components_.size() &&
        components_[c->slot_] == c.get())
      slots.push_back(c->slot_);
  for (const auto& ch : obj.children_)
    if (ch->active_) CollectUnstarted(*ch, below, slots);
}

void Engine::UpdateAll() {
  std::size_t n = updaters_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = updaters_[i];
    if (c && c->started_ && !c->dying_ && c->isActiveAndEnabled())
      Guard("Update", [&] { c->Update(); });
  }
}

void Engine::ResumeRoutines(bool fixedPhase) {
  std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n && i < routines_.size(); ++i) {
    auto s = routines_[i];
    if (s->done || s->stopped || s->running) continue;
    if (!s->ownerLife || !s->ownerLife->target) {
      s->stopped = true;
      continue;
    }
    bool ready = false;
    if (fixedPhase) {
      ready = s->wait == WaitKind::Fixed && fixedSteps_ > s->suspendFixed;
    } else if (frameCount > s->suspendFrame) {
      switch (s->wait) {
        case WaitKind::Frame: ready = true; break;
        case WaitKind::Seconds: ready = time >= s->until - 1e-9; break;
        case WaitKind::RealSeconds: ready = unscaledTime >= s->until - 1e-9; break;
        case WaitKind::Until: {
          bool ok = false;
          Guard("Routine condition", [&] { ok = !s->pred || s->pred(); });
          ready = ok;
          break;
        }
        case WaitKind::Child: ready = !s->child || s->child->done || s->child->stopped; break;
        default: break;
      }
    }
    if (!ready) continue;
    s->child.reset();
    s->pred = nullptr;
    RunNow(s);
  }
}

void Engine::DestroyQueued() {
  for (int guard = 0; guard < 16 && (!destroyObjects_.empty() || !destroyComponents_.empty());
       ++guard) {
    // Refs, because an earlier destroy may already have taken a queued object.
    std::vector<Ref<Component>> comps = std::move(destroyComponents_);
    std::vector<Ref<GameObject>> objs = std::move(destroyObjects_);
    destroyComponents_.clear();
    destroyObjects_.clear();
    for (auto& rc : comps) {
      Component* c = rc.get();
      if (!c || !c->owner_) continue;
      c->dying_ = true;
      if (!c->destroyNotified_) {
        c->destroyNotified_ = true;
        Guard("OnDestroy", [&] { c->OnDestroy(); });
      }
      auto& list = c->owner_->components_;
      auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
      if (it != list.end()) list.erase(it);
    }
    for (auto& ro : objs)
      if (GameObject* o = ro.get()) GameObject::DestroyImmediate(o);
  }
}

namespace {
// Drops the empty slots of a phase list once most of it is empty, keeping the order.
void CompactPhase(std::vector<Component*>& list, std::size_t live, std::uint32_t Component::*slot) {
  if (list.size() <= 64 || live * 2 >= list.size()) return;
  std::erase(list, nullptr);
  for (std::size_t i = 0; i < list.size(); ++i) list[i]->*slot = static_cast<std::uint32_t>(i);
}
}  // namespace

void Engine::Compact() {
  // Drop finished routines and dead component slots once the frame is over.
  std::erase_if(routines_, [](const std::shared_ptr<RoutineState>& s) {
    return (s->done || s->stopped) && !s->running;
  });
  CompactPhase(updaters_, liveUpdaters_, &Component::updateSlot_);
  CompactPhase(fixedUpdaters_, liveFixedUpdaters_, &Component::fixedSlot_);
  if (components_.size() > 64 && live_ * 2 < components_.size()) {
    std::erase(components_, nullptr);
    unstarted_.clear();
    fullLookDue_ = true;  // the slots moved: the next frame looks at every unstarted component
    for (std::size_t i = 0; i < components_.size(); ++i) {
      components_[i]->slot_ = static_cast<std::uint32_t>(i);
      if (!components_[i]->started_) unstarted_.push_back(i);
    }
  }
}

}  // namespace mc
