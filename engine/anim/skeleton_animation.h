// Skeletal animation, time-based: a skeleton's data names its animations and
// their durations; an animation state plays them on numbered tracks, looping
// or once. No bones are posed: what a clip shows is its list of pictures,
// spread evenly over its duration, which the window draws.
//
// A clip played once ends when its duration has passed; its entry stays on
// the track (complete, showing its last picture) until something else is set
// there or the track is cleared.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"

namespace mc {

struct SkeletonClip {
  std::string name;
  float duration = 0;  // seconds
  std::vector<std::string> frames;  // pictures over the duration
};

struct SkeletonData {
  std::string name;
  std::vector<SkeletonClip> animations;
  // Exact name; none when missing.
  const SkeletonClip* FindAnimation(const std::string& name) const;
};

struct TrackEntry {
  int trackIndex = 0;
  std::string animationName;  // the clip's name as the data spells it
  float duration = 0;
  float trackTime = 0;  // seconds since the entry was set (times the time scales)
  bool loop = false;
  // A clip played once has run its duration; a looping one never completes.
  bool IsComplete() const { return !loop && trackTime >= duration; }
  // Seconds into the current cycle.
  float AnimationTime() const;
};

class AnimationState {
 public:
  float timeScale = 1;
  // Sets the clip on the track, replacing what played there. With no data or
  // no clip of that name nothing changes; logged, returns none.
  TrackEntry* SetAnimation(int trackIndex, const std::string& name, bool loop);
  TrackEntry* GetCurrent(int trackIndex);
  const TrackEntry* GetCurrent(int trackIndex) const;
  void ClearTrack(int trackIndex);
  void ClearTracks();
  void Update(float dt);
  // The data clips are looked up in (set by the owning component).
  std::shared_ptr<const SkeletonData> data;
  const std::vector<TrackEntry>& tracks() const { return tracks_; }

 private:
  std::vector<TrackEntry> tracks_;  // sorted by track index, one entry a track
};

class SkeletonAnimation : public ComponentOf<SkeletonAnimation> {
 public:
  std::shared_ptr<const SkeletonData> skeletonData;
  float timeScale = 1;
  // The clip to start looping on track 0 when the component starts (may be empty).
  std::string startingAnimation;
  bool startingLoop = true;

  AnimationState& state() { return state_; }
  const AnimationState& state() const { return state_; }
  // Shortcut for state().SetAnimation with this component's data.
  TrackEntry* SetAnimation(int trackIndex, const std::string& name, bool loop);
  // The clip playing on track 0, or empty.
  std::string CurrentAnimationName() const;
  // Duration of a clip of the data (exact name), or a negative value when missing.
  float Duration(const std::string& name) const;

  // Moves every track on by `dt` seconds (times both time scales).
  void Advance(float dt);
  // The picture shown now: the lowest track's clip at its time. Empty when
  // nothing plays or the clip has no pictures.
  std::string CurrentPicture() const;

  void Start() override;
  void Update() override;

 private:
  AnimationState state_;
};

}  // namespace mc
