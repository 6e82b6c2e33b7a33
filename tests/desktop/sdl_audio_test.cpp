// Sounds on SDL's dummy audio driver, and the services a desktop only logs.
#include "engine/desktop/sdl_audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/desktop/logged_services.h"
#include "tests/desktop/test_util.h"

namespace mc {
namespace {

using test::TempDir;

// Drives SdlAudio over a temporary content folder holding one valid clip and one unreadable one,
// comparing handles, playing state, history and log lines. The fixture writes both clips and then
// empties the log capture, so each count starts at zero for the SdlAudio a test builds. The final
// test needs no files: it checks the log text and the stored state of the vibration and
// notification services.
int CountLines(const std::string& exact) {
  int n = 0;
  for (const auto& l : Log::Captured()) n += l == exact;
  return n;
}

// A one-second 16-bit mono sine at 22050 Hz.
std::string SineWav() {
  const std::uint32_t rate = 22050, samples = rate;
  std::string d;
  // Writes the low byte first, as RIFF requires, on a host of any byte order: 22050 is 0x5622 and
  // becomes 22 56 00 00.
  auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) d += static_cast<char>(v >> (8 * i)); };
  auto u16 = [&](std::uint16_t v) { d += static_cast<char>(v); d += static_cast<char>(v >> 8); };
  d += "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for the
  // data header make 36, plus 44100 bytes of samples.
  u32(36 + samples * 2);
  d += "WAVEfmt ";
  u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
  d += "data";
  u32(samples * 2);
  // Each step is 0.05 radians, about 175 Hz at this rate. The cast goes through int16_t because
  // converting a negative double straight to an unsigned type is undefined.
  for (std::uint32_t i = 0; i < samples; ++i)
    u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(i * 0.05))));
  return d;
}

struct AudioFixture : ::testing::Test {
  TempDir content;
  void SetUp() override {
    std::filesystem::create_directories(content / "sounds");
    test::WriteFile(content / "sounds/beep.wav", SineWav());
    test::WriteFile(content / "sounds/broken.wav", "RIFF nonsense");
    Log::ClearCaptured();
  }
};

TEST_F(AudioFixture, ClipsThatExistPlayAndStop) {
  SdlAudio audio(content.path());
  ASSERT_TRUE(audio.deviceOpen()) << "the dummy driver is a device";
  int a = audio.Play("beep", 1.0f, 0.5f);
  int b = audio.Play("beep", 1.35f, 1.0f);  // a resampled copy
  int c = audio.Play("beep", 0.9f, 0.2f, true);
  EXPECT_GT(a, 0);
  EXPECT_NE(a, b);
  EXPECT_TRUE(audio.IsPlaying(a));
  EXPECT_TRUE(audio.IsPlaying(b));
  EXPECT_TRUE(audio.IsPlaying(c));
  audio.SetVolume(c, 0.8f);
  audio.Stop(a);
  EXPECT_FALSE(audio.IsPlaying(a));
  EXPECT_TRUE(audio.IsPlaying(b));
  audio.Stop(c);
  EXPECT_FALSE(audio.IsPlaying(c));
  audio.Stop(12345);  // unknown handles are ignored
  EXPECT_EQ(CountLines("sound beep"), 0) << "a sound that is heard is not logged";
  // Only the three Play calls add entries; SetVolume and Stop add none.
  ASSERT_EQ(audio.history().size(), 3u);
  EXPECT_TRUE(audio.history()[1].audible);
  EXPECT_FLOAT_EQ(audio.history()[1].pitch, 1.35f);
}

TEST_F(AudioFixture, MissingOrUnreadableClipsAreLoggedOnceAndStillGetAHandle) {
  SdlAudio audio(content.path());
  int a = audio.Play("merge", 1, 1);
  // A different pitch still counts as the same missing clip, so the log keeps one line for both
  // calls.
  int b = audio.Play("merge", 1.2f, 1);
  int c = audio.Play("broken", 1, 1);
  EXPECT_GT(a, 0);
  EXPECT_NE(a, b);
  EXPECT_GT(c, 0);
  EXPECT_EQ(CountLines("sound merge"), 1);
  EXPECT_EQ(CountLines("sound broken"), 1);
  EXPECT_FALSE(audio.IsPlaying(a)) << "a one-shot with nothing to hear is over at once";
  int loop = audio.Play("music", 1, 1, true);
  EXPECT_TRUE(audio.IsPlaying(loop)) << "a silent loop plays until stopped";
  audio.Stop(loop);
  EXPECT_FALSE(audio.IsPlaying(loop));
  // Refused names return 0, whereas a clip that is merely missing gets a positive handle.
  EXPECT_EQ(audio.Play("../secret", 1, 1), 0);
  EXPECT_EQ(audio.Play("", 1, 1), 0);
}

TEST_F(AudioFixture, WithoutAnAudioDeviceItRecords) {
  const char* was = std::getenv("SDL_AUDIODRIVER");
  // Copied at once, since setenv may invalidate the pointer getenv returned.
  std::string saved = was ? was : "";
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  {
    // The inner scope destroys this object before the driver variable is put back.
    SdlAudio audio(content.path());
    EXPECT_FALSE(audio.deviceOpen());
    int h = audio.Play("beep", 1, 1);
    EXPECT_GT(h, 0);
    EXPECT_FALSE(audio.IsPlaying(h));
    EXPECT_EQ(CountLines("sound beep"), 1);
    ASSERT_EQ(audio.history().size(), 1u);
    EXPECT_FALSE(audio.history()[0].audible);
  }
  ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
}

TEST(LoggedServices, VibrationAndNotificationsAreLogLines) {
  Log::ClearCaptured();
  LogVibration vib;
  vib.Init();
  vib.Peek();
  vib.Pop();
  // Peek and Pop count; Init does not.
  EXPECT_EQ(vib.count, 2);
  EXPECT_TRUE(Log::Contains("vibrate peek"));
  EXPECT_TRUE(Log::Contains("vibrate pop"));

  LogNotifications n;
  n.Schedule({3600, "Energy", "Your energy is full", "icon"});
  n.Schedule({60, "Fair", "The fair opens", "heart"});
  ASSERT_EQ(n.scheduled.size(), 2u);
  EXPECT_EQ(n.scheduled[1].title, "Fair");
  EXPECT_TRUE(Log::Contains("notification in 3600 s: Energy / Your energy is full"));
  n.CancelAll();
  EXPECT_TRUE(n.scheduled.empty());
}

}  // namespace
}  // namespace mc
