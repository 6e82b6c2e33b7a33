// The story's video player on a desktop: a clip is a sequence of pictures
// that the art tools draw, shown at the clip's frame rate on unscaled time
// (a desktop build carries no video decoder).
#pragma once
#include <optional>
#include <string>

#include "engine/device/platform.h"

namespace mc {

class FrameVideo : public VideoPlayer {
 public:
  // What a clip file says: `fps` pictures a second, `frames` of them, named
  // `pictures` + the frame number from 0 in (at least) three digits
  // ("Video/story/007").
  struct Clip {
    double fps = 0;
    int frames = 0;
    std::string pictures;
    double seconds() const { return frames / fps; }
  };
  static constexpr double kMaxFps = 60;
  static constexpr int kMaxFrames = 3600;

  // Clips are read from `<contentDir>/video/<clip>.json`. A clip without a
  // file, or whose file does not read (logged with the file and field),
  // plays `fallbackSeconds` with no pictures, so whoever waits for its end
  // goes on.
  FrameVideo(std::string contentDir, double fallbackSeconds);

  void Play(const std::string& clip) override;
  void Stop() override;
  bool isPlaying() const override;
  std::string picture() const override;

  // Reads a clip file's text; none, with the reason in `error`, when it is
  // no clip.
  static std::optional<Clip> Parse(const std::string& text, std::string& error);

 private:
  std::string dir_;
  double fallback_;
  std::optional<Clip> clip_;
  double start_ = 0;
  double duration_ = 0;
  bool playing_ = false;
};

}  // namespace mc
