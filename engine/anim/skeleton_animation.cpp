// Time-based skeletal clips on tracks.
#include "engine/anim/skeleton_animation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace mc {

// Plays named clips on numbered tracks and picks the picture for the elapsed time.
// SkeletonAnimation hands its skeletonData to the AnimationState before setting or advancing a
// clip, so replaced data takes effect on the next such call. SetAnimation copies the clip's name
// and duration into a track entry, Update moves the entries on, and CurrentPicture looks the clip
// up again by name.
const SkeletonClip* SkeletonData::FindAnimation(const std::string& n) const {
  for (auto& a : animations)
    if (a.name == n) return &a;
  return nullptr;
}

float TrackEntry::AnimationTime() const {
  if (duration <= 0) return 0;
  // Looping time is wrapped on reading, while trackTime itself keeps growing: 5 s into a clip of 2
  // s gives 1.
  if (loop) return std::fmod(trackTime, duration);
  return std::min(trackTime, duration);
}

// On failure the tracks stay as they were. The returned pointer leads into tracks_, so adding or
// clearing a track can make it stale.
TrackEntry* AnimationState::SetAnimation(int trackIndex, const std::string& name, bool loop) {
  const SkeletonClip* clip = data ? data->FindAnimation(name) : nullptr;
  if (!clip || trackIndex < 0) {
    Log::Warn("Skeleton: no animation " + name + (data ? " in " + data->name : std::string(" (no data)")));
    return nullptr;
  }
  // Keeps tracks_ sorted with one entry per index; CurrentPicture relies on the lowest track being
  // in front. An existing entry is overwritten, so setting the same clip again restarts it at 0.
  auto it = std::lower_bound(tracks_.begin(), tracks_.end(), trackIndex,
                             [](const TrackEntry& e, int i) { return e.trackIndex < i; });
  if (it == tracks_.end() || it->trackIndex != trackIndex) it = tracks_.insert(it, TrackEntry{});
  *it = TrackEntry{trackIndex, clip->name, clip->duration, 0, loop};
  return &*it;
}

TrackEntry* AnimationState::GetCurrent(int trackIndex) {
  for (auto& e : tracks_)
    if (e.trackIndex == trackIndex) return &e;
  return nullptr;
}

const TrackEntry* AnimationState::GetCurrent(int trackIndex) const {
  for (auto& e : tracks_)
    if (e.trackIndex == trackIndex) return &e;
  return nullptr;
}

void AnimationState::ClearTrack(int trackIndex) {
  std::erase_if(tracks_, [&](const TrackEntry& e) { return e.trackIndex == trackIndex; });
}

void AnimationState::ClearTracks() { tracks_.clear(); }

void AnimationState::Update(float dt) {
  if (!(dt > 0) || !std::isfinite(dt)) return;
  for (auto& e : tracks_) {
    e.trackTime += dt * timeScale;
    // A finished clip stays on its last picture; keep its time from growing without bound.
    if (!e.loop && e.trackTime > e.duration) e.trackTime = e.duration;
  }
}

TrackEntry* SkeletonAnimation::SetAnimation(int trackIndex, const std::string& name, bool loop) {
  state_.data = skeletonData;
  return state_.SetAnimation(trackIndex, name, loop);
}

std::string SkeletonAnimation::CurrentAnimationName() const {
  const TrackEntry* e = state_.GetCurrent(0);
  return e ? e->animationName : std::string();
}

float SkeletonAnimation::Duration(const std::string& name) const {
  const SkeletonClip* c = skeletonData ? skeletonData->FindAnimation(name) : nullptr;
  return c ? c->duration : -1.f;
}

void SkeletonAnimation::Advance(float dt) {
  state_.data = skeletonData;
  // Both time scales multiply: 2 here and 0.5 on the state give normal speed.
  state_.Update(dt * timeScale);
}

std::string SkeletonAnimation::CurrentPicture() const {
  if (!skeletonData || state_.tracks().empty()) return {};
  // The lowest track in use is shown, which need not be track 0, the one CurrentAnimationName
  // reports.
  const TrackEntry& e = state_.tracks().front();
  const SkeletonClip* clip = skeletonData->FindAnimation(e.animationName);
  if (!clip || clip->frames.empty()) return {};
  const int n = static_cast<int>(clip->frames.size());
  int i = n - 1;
  if (clip->duration > 0) {
    const float t = e.AnimationTime() / clip->duration;
    // With 4 pictures over 2 s, time 1.5 gives picture 3; the end gives 4, which is clamped to 3.
    i = std::clamp(static_cast<int>(t * static_cast<float>(n)), 0, n - 1);
  } else if (e.loop) {
    i = 0;
  }
  return clip->frames[static_cast<std::size_t>(i)];
}

void SkeletonAnimation::Start() {
  state_.data = skeletonData;
  // A clip put on track 0 before Start is kept and the starting one skipped.
  if (!startingAnimation.empty() && !state_.GetCurrent(0)) SetAnimation(0, startingAnimation, startingLoop);
}

void SkeletonAnimation::Update() { Advance(Time::deltaTime()); }

}  // namespace mc
