// Interactive objects, move points, views and states.
#include "game/world/interactive_object.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "game/world/navigation.h"
#include "game/world/skeleton_provider.h"
#include "game/common/links.h"

namespace mc {
namespace {
constexpr float kDeg = 180.f / 3.14159265358979f;

// Truncates a facing towards zero for the skeleton provider; a facing that
// is not a number faces 0.
int WholeDegrees(float a) {
  if (!std::isfinite(a)) return 0;
  return static_cast<int>(std::clamp(a, -1.0e6f, 1.0e6f));
}
}  // namespace

// ------------------------------------------------------------ views

void IsoView::Awake() {
  if (!animator && gameObject()) animator = gameObject()->GetComponentInChildren<Animator>(true);
}

Quat MovePoint::FacingRotation(float facing) { return Quat::Euler(0, facing + 180 + 45, 0); }

float MovePoint::facing() const { return destRotation.eulerAngles().y - 180 - 45; }

std::optional<Vec3> MovePoint::groundPosition() const {
  if (!isoObject) return std::nullopt;
  return isoObject->position();
}

void MovePoint::Awake() {
  if (!isoObject && gameObject()) isoObject = gameObject()->GetComponent<IsoObject>();
}

// ------------------------------------------------------------ states

void StateObject::SetCurrentState(const std::string& value) {
  if (!_states || value == _currentState) return;
  _currentState = value;
  ShowPicture();
  auto listeners = listeners_;  // a listener may add another
  for (auto& fn : listeners) fn(value);
}

int StateObject::currentIndex() const {
  if (!_states) return -1;
  for (std::size_t i = 0; i < _states->size(); ++i)
    if ((*_states)[i] == _currentState) return static_cast<int>(i);
  return -1;
}

bool StateObject::HasState(const std::string& name) const {
  return _states && std::find(_states->begin(), _states->end(), name) != _states->end();
}

void StateObject::ShowPicture() {
  const int i = currentIndex();
  if (i < 0 || static_cast<std::size_t>(i) >= pictures.size() || pictures[static_cast<std::size_t>(i)].empty()) return;
  if (auto* sprite = GetComponent<IsoSprite>()) sprite->sprite = pictures[static_cast<std::size_t>(i)];
}

void StateObject::Start() { ShowPicture(); }

// ------------------------------------------------------------ interactive objects

float InteractiveObjectComponent::FacingOf(Vec3 v) {
  const float len = v.Length();
  // A zero walking vector has no direction: face 0 rather than a NaN.
  if (!(len > 1e-6f) || !std::isfinite(len)) return 0;
  // Unsigned angle between v and the left axis (-1, 0, 0), negative when
  // (v x left) points down the height axis, which is when v.y < 0.
  const float c = std::clamp(-v.x / len, -1.f, 1.f);
  const float a = std::acos(c) * kDeg;
  return v.y < 0 ? -a : a;
}

float InteractiveObjectComponent::DeltaAngle(float from, float to) {
  float d = std::fmod(to - from, 360.f);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

bool InteractiveObjectComponent::FinishedRotation() const {
  // Compared wrapped: a turn from 0 to 270 ends at -90, which is 270.
  return std::fabs(DeltaAngle(angle, targetAngle)) < 5;
}

SkeletonProvider* InteractiveObjectComponent::provider() const {
  return gameObject() ? gameObject()->GetComponentInChildren<SkeletonProvider>(true) : nullptr;
}

void InteractiveObjectComponent::FaceProvider(float facing) {
  if (SkeletonProvider* p = provider()) p->SetAngle(WholeDegrees(facing));
}

void InteractiveObjectComponent::Awake() {
  GameObject* o = gameObject();
  if (!animator) animator = o->GetComponentInChildren<Animator>(true);
  if (!isoObject) {
    isoObject = o->GetComponent<IsoObject>();
    if (!isoObject && o->parent()) isoObject = o->parent()->GetComponent<IsoObject>();
  }
  if (animator) defaultPos = animator->gameObject()->localPosition;
  defaultAngle = angle;
  targetAngle = angle;
}

void InteractiveObjectComponent::Start() { FaceProvider(targetAngle); }

void InteractiveObjectComponent::Update() {
  if (!animator) {
    targetAngle = angle;
    return;
  }
  GameObject* a = animator->gameObject();
  // The state machine's object stands where it was made (its placement is
  // the interactive object's, which moves it), turned by the facing and
  // tilted towards the viewer.
  const bool own = a == gameObject();
  if (!own) a->localPosition = defaultPos;
  animatorRotation = Quat::AngleAxis(-20, {1, 0, 0}) * Quat::Euler(0, angle + 180 + 45, 0);
  if (fixObject && !own) a->localPosition = fixOffset;
  const float d = DeltaAngle(angle, targetAngle);
  if (std::fabs(d) > 1) {
    const float step = kTurnSpeed * Time::deltaTime();
    angle += std::clamp(d, -step, step);
    // Keep the facing near its usual range; only its direction matters.
    if (angle >= 720 || angle <= -720) angle = std::fmod(angle, 360.f);
  }
  // The window draws the machine from the back or the front, mirrored as
  // the skeleton provider would be for this facing.
  const int q = SkeletonProviderBase::QuadrantOf(WholeDegrees(angle));
  animator->back = q == 0 || q == 3;
  if (!own) a->localScale.x = (q == 1 || q == 3) ? -std::fabs(a->localScale.x) : std::fabs(a->localScale.x);
}

void InteractiveObjectComponent::SetState(const std::string& state) {
  const std::string s = text::ToLower(state);
  if (s == "idle") targetAngle = 0;
  else if (s == "right") targetAngle = 270;
  // A prop with named states takes the state as well (a door opens).
  if (auto* so = GetComponent<StateObject>(); so && so->HasState(state)) so->SetCurrentState(state);
}

void InteractiveObjectComponent::MoveTo(Vec3 pos) {
  if (isoObject) isoObject->SetPosition(pos);
}

void InteractiveObjectComponent::Move(MovePoint* point, std::function<void()> action) {
  if (isoObject && point) {
    if (auto p = point->groundPosition()) isoObject->SetPosition(*p);
  }
  if (action) action();
}

void InteractiveObjectComponent::Walk(float speed, MovePoint* point, std::function<void()> action) {
  const std::optional<Vec3> dest = point ? point->groundPosition() : std::nullopt;
  if (!isoObject || !dest || !gameObject()->activeInHierarchy()) {
    if (action) action();
    return;
  }
  const Vec3 to = *dest;
  if (animator) {
    StartRoutine(WalkLeg(speed, Ref<MovePoint>(point), {}, std::move(action)));
    return;
  }
  // Drawn by skeletons: two straight legs, the longer axis first.
  const Vec3 own = isoObject->position();
  const Vec3 d = own - to;
  const Vec3 corner = std::fabs(d.x) > std::fabs(d.y) ? Vec3{to.x, own.y, to.z} : Vec3{own.x, to.y, to.z};
  Ref<MovePoint> p(point);
  Ref<InteractiveObjectComponent> self(this);
  StartRoutine(WalkLeg(speed, nullptr, corner, [self, p, speed, action = std::move(action)]() mutable {
    if (!self) {
      if (action) action();
      return;
    }
    self->StartRoutine(self->WalkLeg(speed, p, {}, std::move(action)));
  }));
}

Routine InteractiveObjectComponent::WalkLeg(float speed, Ref<MovePoint> point, Vec3 fixedTarget,
                                            std::function<void()> end) {
  // Counts running legs; a leg stopped with its owner still lowers the count.
  struct Counter {
    Ref<InteractiveObjectComponent> self;
    explicit Counter(InteractiveObjectComponent* s) : self(s) { ++s->walks_; }
    ~Counter() {
      if (self) --self->walks_;
    }
  } counter(this);
  auto finish = [&end] {
    auto fn = std::move(end);
    end = nullptr;
    if (fn) fn();
  };

  IsoObject* iso = isoObject.get();
  if (!iso) {
    finish();
    co_return;
  }
  Vec3 target = fixedTarget;
  if (point) {
    if (auto p = point->groundPosition()) target = *p;
  }
  PathNodes path;
  if (NavigationComponent* nav = NavigationComponent::Find(gameObject())) {
    if (auto found = nav->GetPath(iso->position(), target); found && !found->empty()) {
      path = std::move(*found);
      target = nav->GetIsoPosition(path.front());
      path.pop_front();
    }
  }
  // Held by reference: the location may go while the walk waits.
  Ref<NavigationComponent> nav(path.empty() ? nullptr : NavigationComponent::Find(gameObject()));
  float speedNow = 0, elapsed = 0;
  if (animator) targetAngle = FacingOf(target - iso->position());
  FaceProvider(targetAngle);
  bool firstStep = true;
  for (;;) {
    if (!firstStep) co_await FixedStep();
    firstStep = false;
    if (!isoObject) {
      finish();
      co_return;
    }
    iso = isoObject.get();
    const float dt = Time::deltaTime();
    for (;;) {
      float f = FinishedRotation() ? 1.f : 0.2f;
      if (!animator) f *= 0.5f;
      speedNow += dt * (f * 2 * speed - speedNow) * 5;
      iso->SetPosition(Vec3::MoveTowards(iso->position(), target, std::max(0.f, speedNow * dt)));
      elapsed += dt;
      const bool destroying = links::story->Destroying();
      if (Vec3::Distance(iso->position(), target) >= 0.01f && elapsed <= kWalkTimeout && !destroying) break;
      if (!path.empty() && nav) {
        target = nav->GetIsoPosition(path.front());
        path.pop_front();
        targetAngle = FacingOf(target - iso->position());
        if (destroying) {
          finish();
          co_return;
        }
        FaceProvider(targetAngle);
        continue;  // on to the next node within this step
      }
      iso->SetPosition(target);
      if (point) {
        targetAngle = point->destRotation.eulerAngles().y - 180 - 45;
        if (animator) animatorRotation = point->destRotation;
      }
      FaceProvider(targetAngle);
      finish();
      co_return;
    }
  }
}

}  // namespace mc
