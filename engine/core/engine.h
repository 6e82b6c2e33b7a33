// The engine: the only clock. Engine::Step(dt) runs one frame in a fixed order:
//   1. input edges for this frame
//   2. fixed steps of 0.02 s scaled time: FixedUpdate, then routines waiting a fixed step
//   3. pointer events reach the UI
//   4. new components Start
//   5. Update in creation order
//   6. routines waiting a frame, seconds, a condition or another routine resume
//   7. destroyed objects go
//   8. scene loads run and report
//   9. the backend draws
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"

namespace mc {

class Component;
class GameObject;

// Watches the frames from outside the game: a session's recorder keeps what
// reached each frame, a replay hands it back. At most one at a time.
class FrameObserver {
 public:
  virtual ~FrameObserver() = default;
  // The first thing of a frame: may change the frame time and the input
  // set for the frame (Input::pending()).
  virtual void BeginFrame(double& dt, Input& input) = 0;
  // The frame's work is done and it is not drawn yet.
  virtual void EndFrame() = 0;
  // SetPaused was called; the components hear of it next.
  virtual void Paused(bool paused) { (void)paused; }
};

class Time {
 public:
  static constexpr float fixedDeltaTime = 0.02f;
  static float deltaTime();            // scaled frame time (fixed step inside FixedUpdate)
  static float unscaledDeltaTime();
  static double time();                // scaled time since start
  static double unscaledTime();
  static double realtimeSinceStartup();
  static double fixedTime();
  static long frameCount();
  static float timeScale();
  static void SetTimeScale(float s);
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Inline, as are the clocks of Time below: components ask for them all
  // the time, every frame.
  static Engine& Current() { return *current_; }
  static Engine* CurrentOrNull() { return current_; }

  void Step(double dt);
  // Runs frames of `frame` seconds until `seconds` have passed.
  void Advance(double seconds, double frame = 1.0 / 60.0);

  // Tells every live component that the application paused or resumed / quits.
  void SetPaused(bool paused);
  void Quit();
  bool paused() const { return paused_; }

  Input& input() { return input_; }
  SceneManager& scenes() { return scenes_; }

  // Hooks of the layers above core.
  void SetPointerPhase(std::function<void()> fn) { pointerPhase_ = std::move(fn); }
  void SetDrawPhase(std::function<void()> fn) { drawPhase_ = std::move(fn); }
  // Called once per frame right after the pointer phase, before Start/Update
  // (the web service pump and similar backend work).
  void AddFramePump(std::function<void()> fn) { pumps_.push_back(std::move(fn)); }
  // None detaches the observer.
  void SetFrameObserver(FrameObserver* observer) { observer_ = observer; }
  FrameObserver* frameObserver() const { return observer_; }

  // --- used by GameObject / Component / routines ---
  void Register(Component* c);
  void Unregister(Component* c);
  void Schedule(std::shared_ptr<RoutineState> s);
  // Runs a routine up to its next wait (StartRoutine runs the first part at once).
  void RunNow(const std::shared_ptr<RoutineState>& s);
  void StopRoutinesOf(const Object* owner);
  long fixedSteps() const { return fixedSteps_; }
  // Frame time (unscaled seconds) until the first routine waiting for
  // seconds is due; infinity when none waits for time. Longer frames that
  // end by then resume every routine on time.
  double SecondsToNextWake() const;
  // An object was shown, made or moved in the trees: the next look for
  // components to start takes in its subtree.
  void NoteShown(GameObject* obj);
  void QueueDestroy(GameObject* obj);
  void QueueDestroy(Component* c);
  void AwakeComponent(Component* c);
  std::size_t componentCount() const { return live_; }

  // Time state (read through Time).
  double time = 0, unscaledTime = 0, realtime = 0, fixedTime = 0;
  float deltaTime = 0, unscaledDeltaTime = 0, timeScale = 1;
  long frameCount = 0;

 private:
  void RunFixedSteps(double scaledFrame);
  void StartNew();
  // The slots below `below` of the unstarted components on the shown part of obj's subtree.
  void CollectUnstarted(const GameObject& obj, std::size_t below, std::vector<std::size_t>& slots) const;
  void UpdateAll();
  void ResumeRoutines(bool fixedPhase);
  void DestroyQueued();
  void Compact();

  Input input_;
  SceneManager scenes_;
  std::function<void()> pointerPhase_, drawPhase_;
  std::vector<std::function<void()>> pumps_;
  FrameObserver* observer_ = nullptr;
  std::vector<Component*> components_;  // creation order; null when gone
  // The components whose class has an Update (a FixedUpdate), in creation
  // order; null when gone. Most components (rectangles, pictures, labels)
  // have neither, and the frame does not look at them.
  std::vector<Component*> updaters_, fixedUpdaters_;
  std::size_t liveUpdaters_ = 0, liveFixedUpdaters_ = 0;
  std::vector<std::size_t> unstarted_;  // slots that may still need Start, in order
  // Of those, the ones on shown objects that are not enabled, as the last
  // look found them; how much of the list the looks have seen (later ones
  // came since); and whether a full look is due (the slots moved).
  std::vector<std::size_t> waitingForEnabled_;
  std::size_t startScanned_ = 0;
  bool fullLookDue_ = true;
  // The objects shown, made or moved since the last look, until there are
  // too many to be worth it: then a full look.
  static constexpr std::size_t kShownKept = 256;
  std::vector<Ref<GameObject>> shown_;
  bool shownOverflow_ = false;
  std::size_t live_ = 0;
  std::vector<std::shared_ptr<RoutineState>> routines_;
  // Held by Ref: a queued object may be freed before the end of the frame
  // (DestroyImmediate of an ancestor, a scene unload).
  std::vector<Ref<GameObject>> destroyObjects_;
  std::vector<Ref<Component>> destroyComponents_;
  double fixedAccumulator_ = 0;
  long fixedSteps_ = 0;
  bool paused_ = false;
  Engine* previous_ = nullptr;
  static inline Engine* current_ = nullptr;
};

inline float Time::deltaTime() {
  const Engine* e = Engine::CurrentOrNull();
  return e ? e->deltaTime : 0.f;
}
inline float Time::unscaledDeltaTime() {
  const Engine* e = Engine::CurrentOrNull();
  return e ? e->unscaledDeltaTime : 0.f;
}
inline double Time::time() {
  const Engine* e = Engine::CurrentOrNull();
  return e ? e->time : 0.0;
}
inline double Time::unscaledTime() {
  const Engine* e = Engine::CurrentOrNull();
  return e ? e->unscaledTime : 0.0;
}
inline double Time::realtimeSinceStartup() {
  const Engine* e = Engine::CurrentOrNull();
  return e ? e->realtime : 0.0;
}
inline double Time::fixedTime() {
  const Engine* e = Engine::CurrentOrNull();
  return e ? e->fixedTime : 0.0;
}
inline long Time::frameCount() {
  const Engine* e = Engine::CurrentOrNull();
  return e ? e->frameCount : 0;
}
inline float Time::timeScale() {
  const Engine* e = Engine::CurrentOrNull();
  return e ? e->timeScale : 1.f;
}

}  // namespace mc
