// The two skeletons of a character.
#include "game/world/skeleton_provider.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "game/world/interactive_object.h"

namespace mc {

// Turns a facing into a visible, possibly mirrored skeleton and keeps the animation going across
// the switch. SetAngle reduces degrees to a quadrant for SetDirection, which flips the object,
// activates the front or back children and replays the stored animation. Both SetDirection and
// Play collect the child skeletons first if Start has not run yet.
int SkeletonProviderBase::QuadrantOf(int angle) {
  int a = (angle / 10) * 10;  // integer division truncates towards zero
  a %= 360;
  // The remainder keeps the sign of the angle: -95 is cut to -90, becomes 270 here and gives
  // quadrant 3, while -5 is cut to 0 and gives quadrant 0.
  if (a < 0) a += 360;
  return a / 90;
}

void SkeletonProviderBase::SetAngle(int angle) { SetDirection(QuadrantOf(angle)); }

void SkeletonProviderBase::Collect() {
  animations.clear();
  for (const auto& child : gameObject()->children())
    if (auto* sk = child->GetComponent<SkeletonAnimation>()) animations.emplace_back(sk);
  collected_ = true;
}

void SkeletonProviderBase::SetDirection(int dir) {
  // Asked before its first frame (a walk started as the scene loads).
  if (!collected_) Collect();
  // currentDir starts at -1, so the first quadrant from QuadrantOf gets through; with fewer than
  // two skeletons there is nothing to switch.
  if (animations.size() < 2 || dir == currentDir) return;
  currentDir = dir;
  dir %= 4;
  if (dir < 0) dir += 4;
  GameObject* o = gameObject();
  const bool mirrored = dir == 1 || dir == 3;
  o->localScale = {mirrored ? -1.f : 1.f, 1, 1};
  const bool front = dir == 1 || dir == 2;
  for (auto& sk : animations) {
    if (!sk) continue;
    GameObject* so = sk->gameObject();
    const bool isFront = text::Contains(so->name, "_f");
    // "_f" is tested first, so a name holding both marks counts as front.
    const bool isBack = !isFront && text::Contains(so->name, "_b");
    so->SetActive(front ? isFront : isBack);
  }
  // The skeleton that has just become visible shows what the other showed.
  if (currentAnimation) Play(*currentAnimation, currentLoop);
}

void SkeletonProviderBase::PlayOn(SkeletonAnimation* skeleton, const std::string& name, bool loop) {
  if (!skeleton || !skeleton->skeletonData || skeleton->skeletonData->animations.empty()) return;
  const std::string want = text::ToLower(name);
  for (const SkeletonClip& clip : skeleton->skeletonData->animations) {
    if (text::ToLower(clip.name) == want) {
      // Passes the clip's own spelling, since the match above ignored letter case.
      skeleton->SetAnimation(0, clip.name, loop);
      return;
    }
  }
}

void SkeletonProviderBase::Play(const std::string& anim, bool loop) {
  if (!collected_) Collect();
  // Stored even if no skeleton has such a clip, because SetDirection replays it after a switch.
  currentAnimation = anim;
  currentLoop = loop;
  for (auto& sk : animations) {
    PlayOn(sk.get(), anim + "_f", loop);
    PlayOn(sk.get(), anim + "_b", loop);
  }
}

void SkeletonProviderBase::Start() {
  Collect();
  GameObject* o = gameObject();
  GameObject* parent = o->parent();
  if (parent && !parent->GetComponent<InteractiveObjectComponent>() && animations.size() > 1) {
    Log::Info("SkeletonProvider on " + o->Path() + ": no interactive object on its parent; adding one");
    parent->AddComponent<InteractiveObjectComponent>();
  }
}

}  // namespace mc
