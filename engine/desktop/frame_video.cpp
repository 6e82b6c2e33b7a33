// Frame-sequence clips for the story's video player.
#include "engine/desktop/frame_video.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/desktop/content_name.h"

namespace mc {

// Plays clips by the clock alone: Play reads the clip's JSON and notes start and length, then
// isPlaying and picture work out their answers from unscaled time when asked. No update call is
// needed, and an unreadable clip still runs for the fallback length with an empty picture name.
FrameVideo::FrameVideo(std::string contentDir, double fallbackSeconds)
    : dir_(std::move(contentDir)), fallback_(fallbackSeconds) {}

std::optional<FrameVideo::Clip> FrameVideo::Parse(const std::string& text, std::string& error) {
  const auto j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "not a JSON object";
    return std::nullopt;
  }
  Clip c;
  const auto fps = j.find("fps");
  // The type is tested first because get throws on a value that is not a number.
  if (fps == j.end() || !fps->is_number() || !(fps->get<double>() > 0) || fps->get<double>() > kMaxFps) {
    error = "fps: a number above 0, at most " + std::to_string(static_cast<int>(kMaxFps));
    return std::nullopt;
  }
  c.fps = fps->get<double>();
  const auto frames = j.find("frames");
  // Range-checked as long long, so the narrowing to int below cannot lose anything.
  if (frames == j.end() || !frames->is_number_integer() || frames->get<long long>() < 1 ||
      frames->get<long long>() > kMaxFrames) {
    error = "frames: a whole number from 1 to " + std::to_string(kMaxFrames);
    return std::nullopt;
  }
  c.frames = static_cast<int>(frames->get<long long>());
  const auto pictures = j.find("pictures");
  if (pictures == j.end() || !pictures->is_string() || !SafeContentName(pictures->get<std::string>())) {
    error = "pictures: the start of the frames' picture names, inside the art folder";
    return std::nullopt;
  }
  c.pictures = pictures->get<std::string>();
  return c;
}

void FrameVideo::Play(const std::string& clip) {
  // Drops the previous clip first, so a failed load cannot show its pictures.
  clip_.reset();
  if (!SafeContentName(clip)) {
    Log::Warn("video \"" + clip + "\" is not a clip name; playing without pictures");
  } else {
    const std::string file = dir_ + "/video/" + clip + ".json";
    std::ifstream in(file);
    if (!in) {
      Log::Info("video " + clip + ": no clip file " + file + "; playing without pictures");
    } else {
      std::stringstream text;
      text << in.rdbuf();
      std::string error;
      clip_ = Parse(text.str(), error);
      if (clip_) {
        Log::Info("video " + clip);
      } else {
        Log::Warn("video " + file + ": " + error + "; playing without pictures");
      }
    }
  }
  // For example 90 frames at 30 a second last 3 seconds.
  duration_ = clip_ ? clip_->seconds() : fallback_;
  start_ = Time::unscaledTime();
  playing_ = true;
}

void FrameVideo::Stop() { playing_ = false; }

// Running out of time does not clear playing_; only Stop does.
bool FrameVideo::isPlaying() const { return playing_ && Time::unscaledTime() < start_ + duration_; }

std::string FrameVideo::picture() const {
  if (!playing_ || !clip_) return {};
  const double t = Time::unscaledTime() - start_;
  int frame = static_cast<int>(std::floor(t * clip_->fps));
  // At 12 fps with 24 frames, 0.5 s gives frame 6, "006", and 2 s gives 24, held at 23. The last
  // picture therefore stays up until Stop.
  frame = std::clamp(frame, 0, clip_->frames - 1);
  char number[16];
  std::snprintf(number, sizeof number, "%03d", frame);
  return clip_->pictures + number;
}

}  // namespace mc
