// The camera of a location: follows its target smoothly, pans with one
// finger (the mouse) inside its bounds, zooms with two fingers (the mouse
// wheel) between camMin and camMax, glides to points for the story, and
// remembers its view per chapter and scene under "<chapter>_<scene>_camera"
// as "x*10,y*10,size*10" (each truncated), written once a move has ended and
// only when the text changes.
//
// Positions are flat scene coordinates (world units); the camera's object
// sits at (x, y, -10) and carries the IsoCamera the window draws with.
#pragma once
#include <array>
#include <functional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/iso/iso_world.h"

namespace mc {

class LocationCameraBehaviour : public ComponentOf<LocationCameraBehaviour> {
 public:
  static constexpr float ZoomSpeedTouch = 0.004f;
  // Size change per notch of the mouse wheel.
  static constexpr float ZoomSpeedWheel = 0.25f;

  float minX = -5, maxX = 5, minY = -5, maxY = 5;
  float camMin = 4.5f, camMax = 6;

  Vec3 target;
  Vec3 lastPanPosition;
  int panFingerId = 0;
  std::array<Vec3, 2> lastZoomPositions{};
  bool wasZoomingLastFrame = false;
  bool cameraMoving = false;
  bool waitForMouseUp = false;
  Vec3 oldTarget;
  float oldZoom = 0;

  Ref<IsoCamera> camera;  // on the same object when none

  // Glides the target to `to` in `timeSeconds` (at once for 0 or less), then
  // calls `action`. The zoom arguments have no effect.
  void MoveCamera(Vec3 to, float timeSeconds, float zoom, float zoomTimeSeconds, bool zoomWithEasing,
                  std::function<void()> action);
  // The same glide taking 3 * speedMultiply seconds.
  void CameraTo(Vec3 to, float speedMultiply, float zoom, bool zoomWithEasing, std::function<void()> action);
  // The pointer is over an interface element.
  bool OverlapUI(bool ignoreMoveToolBlocker = false) const;

  float orthographicSize() const;
  void SetOrthographicSize(float size);
  // The stored key of the current chapter and scene ("" without a story).
  static std::string StoreKey();
  // "x,y,size" as stored.
  static std::string FormatView(Vec3 target, float size);
  // The camera of the loaded location, or none.
  static LocationCameraBehaviour* Current();

  void Awake() override;
  void Start() override;
  void Update() override;
  void RemapRefs(const RefRemapper& r) override { r(camera); }

  // Touch handling of one frame (Update calls it when touches are allowed).
  void HandleTouches();

 private:
  Routine MoveCameraTo(Vec3 to, float duration);
  bool TouchesAllowed() const;
  void StoreView(bool force);
  void Pan(Vec3 pointer);
  RoutineHandle glide_;
  std::function<void()> glideAction_;
  std::string storedText_;  // the text last read or written under the key
  bool viewDirty_ = false;
};

// A simpler camera control without bounds, blocking rules or stored view.
class CameraController : public ComponentOf<CameraController> {
 public:
  static constexpr float ZoomSpeedTouch = 0.004f;
  float camMin = 4, camMax = 6;
  Vec3 target;
  Vec3 lastPanPosition;
  int panFingerId = 0;
  std::array<Vec3, 2> lastZoomPositions{};
  bool wasZoomingLastFrame = false;
  bool cameraMoved = false;
  bool cameraMoving = false;
  Ref<IsoCamera> camera;

  // Glides to `to` in `timeSeconds`, then calls `action`.
  void MoveCamera(Vec3 to, float timeSeconds, float zoom, float zoomTimeSeconds, bool zoomWithEasing,
                  std::function<void()> action);

  void Awake() override;
  void Update() override;
  void RemapRefs(const RefRemapper& r) override { r(camera); }

 private:
  Routine Glide(Vec3 to, float duration, std::function<void()> action);
};

}  // namespace mc
