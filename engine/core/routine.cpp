// Coroutine plumbing of timed routines; the engine resumes them.
#include "engine/core/routine.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace mc {

// Ties each coroutine to a RoutineState that owns its frame, while the promise points back only
// weakly, so the two never keep each other alive. Awaiting a routine or a WaitAwaiter records in
// that state what to wait for, and the engine resumes by it.
Routine Routine::promise_type::get_return_object() {
  auto s = std::make_shared<RoutineState>();
  s->handle = Handle::from_promise(*this);
  state = s;
  return Routine(std::move(s));
}

std::suspend_always Routine::promise_type::final_suspend() noexcept {
  if (auto s = state.lock()) s->done = true;
  return {};
}

void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("Routine failed: ") + e.what());
  } catch (...) {
    Log::Error("Routine failed with an unknown error");
  }
  // A failure ends the routine like a normal return: a parent awaiting it goes on and does not see
  // the error.
  if (auto s = state.lock()) s->done = true;
}

Routine::~Routine() = default;

bool Routine::await_suspend(std::coroutine_handle<promise_type> awaiting) {
  auto parent = awaiting.promise().state.lock();
  auto child = Release();
  // Release() empties the Routine, so awaiting the same one again finds no child and goes on
  // without waiting.
  if (!parent || !child) return false;
  child->ownerLife = parent->ownerLife;
  child->parent = parent;
  parent->wait = WaitKind::Child;
  parent->child = child;
  parent->suspendFrame = Time::frameCount();
  Engine::Current().Schedule(child);
  Engine::Current().RunNow(child);
  // A child that ended in its first part lets the parent go on at once.
  if (child->done && !parent->stopped) {
    parent->wait = WaitKind::None;
    parent->child.reset();
    // False resumes the parent at once; a parent stopped while its child ran stays suspended
    // instead.
    return false;
  }
  return true;
}

RoutineState::~RoutineState() {
  // The final suspend keeps a finished frame allocated, so it is freed here.
  if (handle) handle.destroy();
}

bool WaitAwaiter::await_ready() const noexcept { return false; }

void WaitAwaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
  auto s = h.promise().state.lock();
  if (!s) return;
  s->wait = kind;
  s->pred = pred;
  s->suspendFrame = Time::frameCount();
  s->suspendFixed = Engine::Current().fixedSteps();
  if (kind == WaitKind::Seconds) s->until = Time::time() + amount;
  if (kind == WaitKind::RealSeconds) s->until = Time::unscaledTime() + amount;
}

}  // namespace mc
