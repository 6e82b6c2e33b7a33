// The story's video player on a desktop: clip files, pictures over time,
// the end of a clip, and what it does with a clip it cannot play.
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/desktop/frame_video.h"
#include "test_util.h"

namespace mc::test {
namespace {

// Checks the clip player from parsing its JSON to ending playback. Parse either gives a clip or
// fills in an error, and Play looks a clip up by name below the content folder's video directory.
// Time moves just through Engine::Advance, so a test can place the clock between two frames and
// read the picture's name. A clip that cannot be played still counts as playing for the fallback
// time given to the constructor, so whatever waits for its end is not stuck.
TEST(FrameVideo, ClipFilesAreCheckedFieldByField) {
  struct Case {
    const char* text;
    const char* reason;  // empty: a clip
  };
  const Case cases[] = {
      {R"({"fps": 8, "frames": 48, "pictures": "Video/story/"})", ""},
      {R"({"fps": 0.5, "frames": 1, "pictures": "a"})", ""},
      {R"([1, 2])", "not a JSON object"},
      {R"({"fps": 8, "frames": 4)", "not a JSON object"},
      {R"({"fps": 0, "frames": 4, "pictures": "a"})", "fps"},
      {R"({"fps": 61, "frames": 4, "pictures": "a"})", "fps"},
      {R"({"fps": "8", "frames": 4, "pictures": "a"})", "fps"},
      {R"({"fps": 8, "frames": 0, "pictures": "a"})", "frames"},
      {R"({"fps": 8, "frames": 3601, "pictures": "a"})", "frames"},
      {R"({"fps": 8, "frames": 2.5, "pictures": "a"})", "frames"},
      {R"({"fps": 8, "frames": 4})", "pictures"},
      {R"({"fps": 8, "frames": 4, "pictures": "../../etc/"})", "pictures"},
      {R"({"fps": 8, "frames": 4, "pictures": "Video/../../x"})", "pictures"},
      {R"({"fps": 8, "frames": 4, "pictures": "/tmp/x"})", "pictures"},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto clip = FrameVideo::Parse(c.text, error);
    if (*c.reason == 0) {
      EXPECT_TRUE(clip) << c.text << ": " << error;
    } else {
      EXPECT_FALSE(clip) << c.text;
      // rfind with position 0 matches at the start alone, so the message must begin with the name
      // of the offending field.
      EXPECT_EQ(error.rfind(c.reason, 0), 0u) << c.text << ": " << error;
    }
  }
}

TEST(FrameVideo, PicturesFollowTheClockAndTheClipEndsOnItsLastFrame) {
  Log::SetEcho(false);
  Engine engine;
  TempDir content;
  std::filesystem::create_directories(content / "video");
  WriteFile(content / "video/intro.json", R"({"fps": 4, "frames": 6, "pictures": "Video/intro/"})");
  FrameVideo video(content.path(), 10);
  EXPECT_EQ(video.picture(), "");
  video.Play("intro");
  EXPECT_TRUE(video.isPlaying());
  EXPECT_EQ(video.picture(), "Video/intro/000");
  // The frame is the elapsed time times the rate, rounded down: 0.6 s x 4 = 2.4, so picture 002.
  engine.Advance(0.6, 0.1);
  EXPECT_EQ(video.picture(), "Video/intro/002");
  // Now 1.4 s have passed, and 1.4 x 4 = 5.6 gives 005, the last of six pictures.
  engine.Advance(0.8, 0.1);
  EXPECT_EQ(video.picture(), "Video/intro/005");
  EXPECT_TRUE(video.isPlaying());
  engine.Advance(0.2, 0.1);  // 6 frames at 4 a second: 1.5 s
  EXPECT_FALSE(video.isPlaying());
  // Played again from its start; stopped, it shows nothing.
  video.Play("intro");
  EXPECT_EQ(video.picture(), "Video/intro/000");
  video.Stop();
  EXPECT_FALSE(video.isPlaying());
  EXPECT_EQ(video.picture(), "");
}

TEST(FrameVideo, AClipItCannotPlayRunsItsTimeWithoutPictures) {
  Log::SetEcho(false);
  Engine engine;
  TempDir content;
  std::filesystem::create_directories(content / "video");
  WriteFile(content / "video/broken.json", R"({"fps": 8, "frames": 0, "pictures": "x/"})");
  // A valid clip outside the video folder. Playing "../secret" must fail because of its name, not
  // its content.
  WriteFile(content / "secret.json", R"({"fps": 8, "frames": 4, "pictures": "x/"})");
  FrameVideo video(content.path(), 2);
  for (const char* clip : {"missing", "broken", "../secret"}) {
    Log::ClearCaptured();
    video.Play(clip);
    EXPECT_TRUE(video.isPlaying()) << clip;
    EXPECT_EQ(video.picture(), "") << clip;
    // Just past the fallback time of 2 seconds.
    engine.Advance(2.1, 0.1);
    EXPECT_FALSE(video.isPlaying()) << clip;
  }
  EXPECT_TRUE(Log::Contains("is not a clip name"));
}

TEST(FrameVideo, TheSampleClipHasEveryFrame) {
  const std::string content = MC_CONTENT_DIR;
  std::string error;
  const auto clip = FrameVideo::Parse(ReadFile(content + "/video/story.json"), error);
  ASSERT_TRUE(clip) << error;
  EXPECT_GE(clip->seconds(), 5.6) << "the subtitles run to 5.6 s";
  for (int i = 0; i < clip->frames; ++i) {
    char name[16];
    // Frames are numbered from 000 with three digits, the same form the player's picture names
    // have.
    std::snprintf(name, sizeof name, "%03d", i);
    EXPECT_TRUE(std::filesystem::exists(content + "/art/" + clip->pictures + name + ".png")) << name;
  }
}

}  // namespace
}  // namespace mc::test
