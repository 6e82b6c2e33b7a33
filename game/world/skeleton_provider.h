// The two skeletons of a character: one seen from the front (a child whose
// name contains "_f"), one from the back ("_b"). The provider shows the one
// that fits the facing, mirrors it when needed, and plays one named
// animation on both (Walk is Walk_f on the front skeleton, Walk_b on the back).
//
// Facing quadrants (the facing angle cut to tens, brought into [0, 360), / 90):
//   0 back, 1 front mirrored, 2 front, 3 back mirrored.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/skeleton_animation.h"
#include "engine/core/game_object.h"

namespace mc {

class SkeletonProviderBase : public Component {
 public:
  std::vector<Ref<SkeletonAnimation>> animations;  // the direct children's skeletons
  std::optional<std::string> currentAnimation;
  bool currentLoop = false;
  int currentDir = -1;

  // Whole degrees; see the quadrants above.
  void SetAngle(int angle);
  void SetDirection(int dir);
  // Plays anim + "_f" and anim + "_b" on every skeleton (each has only its own).
  void Play(const std::string& anim, bool loop);
  // The quadrant of a facing angle.
  static int QuadrantOf(int angle);
  // Sets the clip on track 0 of one skeleton when it has one of that name
  // (letter case ignored).
  static void PlayOn(SkeletonAnimation* skeleton, const std::string& name, bool loop);

  // Collects the skeletons; a two-skeleton character without an interactive
  // object on its parent gets one (logged).
  void Start() override;
  void RemapRefs(const RefRemapper& r) override { r(animations); }

 private:
  void Collect();
  bool collected_ = false;
};

class SkeletonProvider : public ComponentOf<SkeletonProvider, SkeletonProviderBase> {};

}  // namespace mc
