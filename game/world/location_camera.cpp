// The location camera.
#include "game/world/location_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "engine/ui/ui.h"
#include "game/board/game_field.h"
#include "game/common/links.h"
#include "game/services/backend.h"

namespace mc {
namespace {

// Non-finite values give 0, and the clamp keeps the product inside int range, since casting a
// larger float is undefined. 1.27 becomes 12 and -0.58 becomes -5.
int Tenths(float v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int>(std::clamp(v * 10, -2.0e9f, 2.0e9f));  // truncated towards zero
}

bool RunnerExists() { return static_cast<bool>(links::story); }

// Fills `cam` on first use, from the object's own IsoCamera or a newly added one, so later calls
// return the cached reference. The result is null only when there is neither a camera nor an
// object.
IsoCamera* CameraOf(Ref<IsoCamera>& cam, GameObject* o) {
  if (!cam && o) {
    cam = o->GetComponent<IsoCamera>();
    if (!cam) cam = o->AddComponent<IsoCamera>();
  }
  return cam.get();
}

// The smooth follow shared by both controls: a fraction of the way each frame.
void Follow(GameObject* o, Vec3 target) {
  // At 0.02 s a frame this covers a fifth of the remaining way. The clamp makes a frame of 0.1 s
  // or longer land on the target instead of overshooting it.
  const float k = std::clamp(10 * Time::deltaTime(), 0.f, 1.f);
  Vec3 p = o->localPosition;
  p.x += (target.x - p.x) * k;
  p.y += (target.y - p.y) * k;
  o->localPosition = p;
}

// Height is left out: only the on-screen gap between two fingers counts.
float Distance2(Vec3 a, Vec3 b) {
  const float dx = a.x - b.x, dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

// ------------------------------------------------------------ location camera

LocationCameraBehaviour* LocationCameraBehaviour::Current() {
  Engine* e = Engine::CurrentOrNull();
  if (!e) return nullptr;
  for (Scene* s : e->scenes().loadedScenes())
    for (auto& r : s->roots)
      if (auto* c = r->GetComponentInChildren<LocationCameraBehaviour>(false)) return c;
  return nullptr;
}

std::string LocationCameraBehaviour::StoreKey() {
  if (!links::story) return {};
  Engine* e = Engine::CurrentOrNull();
  Scene* s = e ? e->scenes().activeScene() : nullptr;
  // Chapter "c1" in the scene with build index 3 gives "c1_3_camera"; without an active scene the
  // index part is -1.
  return links::story->ChapterId() + "_" + std::to_string(s ? s->buildIndex : -1) + "_camera";
}

std::string LocationCameraBehaviour::FormatView(Vec3 t, float size) {
  return std::to_string(Tenths(t.x)) + "," + std::to_string(Tenths(t.y)) + "," + std::to_string(Tenths(size));
}

float LocationCameraBehaviour::orthographicSize() const { return camera ? camera->orthographicSize : 5.f; }

void LocationCameraBehaviour::SetOrthographicSize(float size) {
  if (!std::isfinite(size)) return;
  // The upper bound is never below camMin, because std::clamp is undefined for reversed limits;
  // with camMax below camMin the size is simply camMin.
  if (IsoCamera* c = CameraOf(camera, gameObject())) c->orthographicSize = std::clamp(size, camMin, std::max(camMin, camMax));
}

void LocationCameraBehaviour::Awake() { CameraOf(camera, gameObject()); }

// Takes the authored position and size, then replaces them with the stored view if one may be used
// and all three numbers parse. A stored "-12,34,50" gives x -1.2, y 3.4 and size 5.
void LocationCameraBehaviour::Start() {
  GameObject* o = gameObject();
  Vec3 p = o->localPosition;
  float size = orthographicSize();
  const std::string key = StoreKey();
  if (RunnerExists() && !key.empty() && Backend::HasKey(key) && Backend::GetInt("Tutorial", 0) == -1) {
    const std::string stored = Backend::GetString(key, "");
    auto parts = text::Split(stored, ',');
    std::optional<int> x, y, s;
    if (parts.size() == 3) {
      x = text::ParseInt(parts[0]);
      y = text::ParseInt(parts[1]);
      s = text::ParseInt(parts[2]);
    }
    if (x && y && s) {
      p.x = *x / 10.f;
      p.y = *y / 10.f;
      size = *s / 10.f;
      // Remembered only when the text parsed, so an unreadable entry never counts as already
      // stored and a later StoreView can replace it.
      storedText_ = stored;
    } else {
      Log::Warn("Camera: stored view \"" + stored + "\" under " + key + " is not x,y,size; ignored");
    }
  }
  o->localPosition = {p.x, p.y, -10};
  // Target and object start at the same place, so the first Follow has nothing to catch up.
  target = o->localPosition;
  // The size passes through the zoom limits, so oldZoom below must be read back from the camera
  // rather than taken from `size`.
  SetOrthographicSize(size);
  oldTarget = target;
  oldZoom = orthographicSize();
  // The first frame stores the view it starts with (when it is not stored yet).
  viewDirty_ = true;
}

// Without a board field or a story nothing can block the finger, so touches are allowed. The early
// return also guards the links::story access below.
bool LocationCameraBehaviour::TouchesAllowed() const {
  GameField* f = GameField::instance.get();
  if (!f || !RunnerExists()) return true;
  const bool busy = links::story->IsBusy();
  // A board window over the location (the screen counts as paused) keeps
  // the finger for itself.
  return !f->IsPlaying() && !f->IsPaused() && !busy;
}

bool LocationCameraBehaviour::OverlapUI(bool /*ignoreMoveToolBlocker*/) const {
  if (!camera) return false;
  return EventSystem::IsPointerOverUI();
}

void LocationCameraBehaviour::Update() {
  GameObject* o = gameObject();
  // Runs before the touch handling, so a target moved by a finger in this frame is first followed
  // in the next one.
  Follow(o, target);
  if (waitForMouseUp) {
    // A press that began while touches were blocked: wait for its release.
    if (Input::GetMouseButtonUp(0) || !Input::GetMouseButton(0)) waitForMouseUp = false;
  } else if (!TouchesAllowed()) {
    if (Input::GetMouseButtonDown(0)) waitForMouseUp = true;
    // Covers a press and release within the same blocked frame, which would otherwise leave the
    // wait set.
    if (Input::GetMouseButtonUp(0)) waitForMouseUp = false;
  } else {
    HandleTouches();
  }
  // Comparing with the previous values catches every change of view, whether from touches, a glide
  // or other code writing `target` directly.
  if (target.x != oldTarget.x || target.y != oldTarget.y || orthographicSize() != oldZoom) {
    oldTarget = target;
    oldZoom = orthographicSize();
    viewDirty_ = true;
  }
  StoreView(false);
}

void LocationCameraBehaviour::StoreView(bool force) {
  // Written when a move has ended (no finger down, no glide), and only when
  // the stored text changes: never once a frame while the view moves.
  if (!viewDirty_ && !force) return;
  // The dirty flag stays set here, so Update tries again each frame until the finger is up and the
  // glide is over.
  if (!force && (cameraMoving || Input::touchCount() > 0)) return;
  viewDirty_ = false;
  if (!GameField::instance || !RunnerExists()) return;
  const std::string key = StoreKey();
  const std::string text = FormatView(target, orthographicSize());
  if (key.empty() || text == storedText_) return;
  storedText_ = text;
  Backend::SetString(key, text);
}

void LocationCameraBehaviour::Pan(Vec3 pointer) {
  const int screenHeight = camera ? camera->pixelHeight : 0;
  // An empty screen has no pixels to pan by.
  if (screenHeight > 0) {
    // The step scales with zoom and frame time. With size 5, a height of 1000 pixels and 0.02 s, k
    // is 0.01, so a 50 pixel drag moves the target by 0.5.
    const float k = orthographicSize() * 100 / static_cast<float>(screenHeight) * Time::deltaTime();
    // Subtracting moves the camera against the finger, so the scene appears to be dragged along
    // with it.
    target.x -= (pointer.x - lastPanPosition.x) * k;
    target.y -= (pointer.y - lastPanPosition.y) * k;
    target.x = std::clamp(target.x, minX, std::max(minX, maxX));
    target.y = std::clamp(target.y, minY, std::max(minY, maxY));
  }
  lastPanPosition = pointer;
}

void LocationCameraBehaviour::HandleTouches() {
  // A running glide owns the target; a pan here would be overwritten by its next step.
  if (cameraMoving) return;
  if (OverlapUI()) {
    // Keeps the pan origin up to date while over the interface, so a drag that leaves it does not
    // jump by the distance covered there.
    lastPanPosition = Input::mousePosition();
    return;
  }
  if (const float wheel = Input::mouseScrollDelta(); wheel != 0)
    SetOrthographicSize(orthographicSize() - wheel * ZoomSpeedWheel);
  const int n = Input::touchCount();
  if (n == 2) {
    const Touch a = Input::GetTouch(0), b = Input::GetTouch(1);
    // The first frame with two fingers only records their positions. From then on the change in
    // their gap sets the size: spreading by 100 pixels lowers it by 0.4, which zooms in.
    if (wasZoomingLastFrame) {
      const float change = Distance2(a.position, b.position) - Distance2(lastZoomPositions[0], lastZoomPositions[1]);
      SetOrthographicSize(orthographicSize() - change * ZoomSpeedTouch);
    }
    lastZoomPositions = {a.position, b.position};
    wasZoomingLastFrame = true;
    return;
  }
  if (n == 1) {
    const Touch t = Input::GetTouch(0);
    // One finger is left after a pinch. It becomes the pan finger from where it is now; the old
    // origin predates the pinch and would make the view jump.
    if (wasZoomingLastFrame) {
      lastPanPosition = t.position;
      panFingerId = t.fingerId;
    }
    wasZoomingLastFrame = false;
    if (t.phase == TouchPhase::Began) {
      lastPanPosition = t.position;
      panFingerId = t.fingerId;
    } else if (t.phase == TouchPhase::Moved && t.fingerId == panFingerId) {
      Pan(t.position);
    }
    return;
  }
  wasZoomingLastFrame = false;
}

void LocationCameraBehaviour::MoveCamera(Vec3 to, float timeSeconds, float /*zoom*/, float /*zoomTimeSeconds*/,
                                         bool /*zoomWithEasing*/, std::function<void()> action) {
  // A glide still running ends where it is: its waiter goes on.
  if (glide_.running()) {
    StopRoutine(glide_);
    cameraMoving = false;
    if (auto pending = std::move(glideAction_)) pending();
  }
  glideAction_ = nullptr;
  // Written as a negation so that NaN also takes this branch.
  if (!(timeSeconds > 0) || !std::isfinite(timeSeconds)) {
    // No time to glide: jump (a glide of 0 s would divide by zero).
    GameObject* o = gameObject();
    // A point that is not finite leaves the camera where it is, but the action below still runs so
    // that its caller is not left waiting.
    if (std::isfinite(to.x) && std::isfinite(to.y)) {
      target.x = to.x;
      target.y = to.y;
      // The object moves together with the target, so the jump is not smoothed by Follow. The pan
      // bounds are not applied to it.
      o->localPosition = {to.x, to.y, o->localPosition.z};
    }
    lastPanPosition = o->localPosition;
    viewDirty_ = true;
    StoreView(true);
    if (action) action();
    return;
  }
  // Held in a member rather than in the routine, so that a later MoveCamera that cuts this glide
  // short can still call it.
  glideAction_ = std::move(action);
  glide_ = StartRoutine(MoveCameraTo(to, timeSeconds));
}

void LocationCameraBehaviour::CameraTo(Vec3 to, float speedMultiply, float zoom, bool zoomWithEasing,
                                       std::function<void()> action) {
  // A larger speedMultiply makes a slower glide: 0.5 takes 1.5 s and 2 takes 6 s.
  MoveCamera(to, 3 * speedMultiply, zoom, -1, zoomWithEasing, std::move(action));
}

// Moves the target in a straight line at constant speed while Update's Follow draws the object
// after it.
Routine LocationCameraBehaviour::MoveCameraTo(Vec3 to, float duration) {
  cameraMoving = true;
  const Vec3 start = target;
  float elapsed = 0;
  while (elapsed < duration) {
    co_await FixedStep();
    // Capping at the duration makes the last step use t = 1 exactly, so the target never runs past
    // the end point.
    elapsed = std::min(duration, elapsed + Time::deltaTime());
    const float t = elapsed / duration;
    target.x = start.x + (to.x - start.x) * t;
    target.y = start.y + (to.y - start.y) * t;
  }
  cameraMoving = false;
  // The camera stops where it has got to (it was still catching up).
  const Vec3 here = gameObject()->localPosition;
  // Must come before StoreView, which writes the target: the stored view is then the place where
  // the camera really stopped.
  target.x = here.x;
  target.y = here.y;
  lastPanPosition = here;
  viewDirty_ = true;
  StoreView(true);
  // This glide is over before its waiter runs: a glide the waiter starts
  // must not stop this routine from inside itself.
  glide_ = RoutineHandle();
  // Moved to a local first, so a MoveCamera call inside the action can refill glideAction_ without
  // destroying the function being run.
  if (auto action = std::move(glideAction_)) action();
}

// ------------------------------------------------------------ simple control

void CameraController::Awake() {
  CameraOf(camera, gameObject());
  // Without this the first Follow would pull the camera towards the default target instead of its
  // authored place.
  target = gameObject()->localPosition;
}

void CameraController::Update() {
  GameObject* o = gameObject();
  IsoCamera* cam = CameraOf(camera, o);
  Follow(o, target);
  // Follow has already run above, so a glide still moves the object while touches are ignored.
  if (cameraMoving || !cam) return;
  if (EventSystem::IsPointerOverUI()) {
    lastPanPosition = Input::mousePosition();
    return;
  }
  const int n = Input::touchCount();
  if (n == 2) {
    const Touch a = Input::GetTouch(0), b = Input::GetTouch(1);
    if (wasZoomingLastFrame) {
      const float change = Distance2(a.position, b.position) - Distance2(lastZoomPositions[0], lastZoomPositions[1]);
      const float step = change * ZoomSpeedTouch;
      // At 0.004 per pixel, the finger gap has to change by more than 25 pixels between two frames
      // to count.
      if (std::fabs(step) > 0.1f) cameraMoved = true;
      // The limits are used as they are, so camMin must not exceed camMax.
      cam->orthographicSize = std::clamp(cam->orthographicSize - step, camMin, camMax);
    }
    lastZoomPositions = {a.position, b.position};
    wasZoomingLastFrame = true;
    return;
  }
  if (n == 1) {
    const Touch t = Input::GetTouch(0);
    if (wasZoomingLastFrame) {
      lastPanPosition = t.position;
      panFingerId = t.fingerId;
    }
    wasZoomingLastFrame = false;
    if (t.phase == TouchPhase::Began) {
      lastPanPosition = t.position;
      panFingerId = t.fingerId;
    } else if (t.phase == TouchPhase::Moved && t.fingerId == panFingerId && cam->pixelWidth > 0) {
      // Scaled by screen width, unlike the location camera's height. With size 5, a width of 2000
      // pixels and 0.02 s, k is 0.01.
      const float k = cam->orthographicSize * 200 / static_cast<float>(cam->pixelWidth) * Time::deltaTime();
      target.x -= (t.position.x - lastPanPosition.x) * k;
      target.y -= (t.position.y - lastPanPosition.y) * k;
      lastPanPosition = t.position;
    }
    return;
  }
  wasZoomingLastFrame = false;
}

void CameraController::MoveCamera(Vec3 to, float timeSeconds, float, float, bool, std::function<void()> action) {
  if (!(timeSeconds > 0) || !std::isfinite(timeSeconds)) {
    // Only the target jumps; the object eases towards it over the next frames, so the action runs
    // before the camera has arrived.
    if (std::isfinite(to.x) && std::isfinite(to.y)) target = {to.x, to.y, target.z};
    if (action) action();
    return;
  }
  StartRoutine(Glide(to, timeSeconds, std::move(action)));
}

Routine CameraController::Glide(Vec3 to, float duration, std::function<void()> action) {
  cameraMoving = true;
  const Vec3 start = target;
  float elapsed = 0;
  while (elapsed < duration) {
    co_await FixedStep();
    elapsed = std::min(duration, elapsed + Time::deltaTime());
    const float t = elapsed / duration;
    target.x = start.x + (to.x - start.x) * t;
    target.y = start.y + (to.y - start.y) * t;
  }
  // The target stays on the end point, so Follow goes on closing the remaining gap after the
  // action has been called.
  cameraMoving = false;
  // Unlike the original control, the move reports its end: a task waits on it.
  if (action) action();
}

}  // namespace mc
