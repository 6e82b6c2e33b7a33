// Timed routines: C++20 coroutines owned by a component and resumed by the
// frame loop. A routine waits with
//   co_await Seconds(s);     scaled game time
//   co_await RealSeconds(s); unscaled time
//   co_await NextFrame();    the next frame
//   co_await FixedStep();    the next fixed step
//   co_await Until(pred);    the first frame on which pred() holds
//   co_await other;          another Routine, started now, until it ends
// and ends when it returns, when its owner is destroyed, or when stopped.
// A routine awaiting another goes on as soon as that one ends.
//
// GCC 12 destroys temporaries of a co_await expression twice. Await a
// predicate that owns anything (a Ref, a string) through a named awaiter:
//   auto ready = Until([item] { return !item->moving; });
//   co_await ready;
#pragma once
#include <coroutine>
#include <functional>
#include <memory>

#include "engine/core/object.h"

namespace mc {

class Component;

enum class WaitKind { None, Frame, Fixed, Seconds, RealSeconds, Until, Child };

struct RoutineState;

class Routine {
 public:
  struct promise_type {
    std::weak_ptr<RoutineState> state;
    Routine get_return_object();
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept;
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}
  Routine(Routine&& o) noexcept = default;
  Routine& operator=(Routine&& o) noexcept = default;
  Routine(const Routine&) = delete;
  ~Routine();

  // Awaiting a routine starts it under the awaiting routine's owner.
  bool await_ready() const noexcept { return false; }
  bool await_suspend(std::coroutine_handle<promise_type> awaiting);
  void await_resume() const noexcept {}

  std::shared_ptr<RoutineState> Release() { return std::move(state_); }

 private:
  std::shared_ptr<RoutineState> state_;
};


struct RoutineState {
  Routine::Handle handle;
  LifelineRef ownerLife;  // routines never outlive their owner
  WaitKind wait = WaitKind::None;
  double until = 0;
  std::function<bool()> pred;
  std::shared_ptr<RoutineState> child;
  std::weak_ptr<RoutineState> parent;  // the routine awaiting this one, if any
  long suspendFrame = -1;  // a routine never resumes in the frame it waited in
  long suspendFixed = -1;
  bool done = false;
  bool stopped = false;
  bool running = false;
  ~RoutineState();
};

// Handle returned by StartRoutine; reads as finished once the routine ends.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<RoutineState> s) : state_(std::move(s)) {}
  bool running() const {
    auto s = state_.lock();
    return s && !s->done && !s->stopped;
  }
  std::shared_ptr<RoutineState> lock() const { return state_.lock(); }

 private:
  std::weak_ptr<RoutineState> state_;
};

struct WaitAwaiter {
  WaitKind kind;
  double amount = 0;
  std::function<bool()> pred;
  bool await_ready() const noexcept;
  void await_suspend(std::coroutine_handle<Routine::promise_type> h);
  void await_resume() const noexcept {}
};

inline WaitAwaiter Seconds(double s) { return {WaitKind::Seconds, s, {}}; }
inline WaitAwaiter RealSeconds(double s) { return {WaitKind::RealSeconds, s, {}}; }
inline WaitAwaiter NextFrame() { return {WaitKind::Frame, 0, {}}; }
inline WaitAwaiter FixedStep() { return {WaitKind::Fixed, 0, {}}; }
inline WaitAwaiter Until(std::function<bool()> pred) { return {WaitKind::Until, 0, std::move(pred)}; }

}  // namespace mc
