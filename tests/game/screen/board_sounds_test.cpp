// Named board sounds over the platform's audio.
#include "game/board/board_sounds.h"
#include "screen_test_support.h"

namespace mc {
namespace {

// Asks for board sounds by name and checks, in the audio record, which clip, pitch and volume came
// out. The constructor fills only some of the sources, so a name whose source is empty can be
// tested too. Merge and box sounds play on copies, and merge copies may overlap, while a button
// sound restarts its one source. Playing counts the handles still sounding, which changes as
// frames pass.
class BoardSoundsTest : public testing::ScreenTest {
 protected:
  BoardSoundsTest() {
    sounds = GameObject::Create("GameField")->AddComponent<BoardSounds>();
    sounds->sfxMerge.clip = "merge";
    sounds->sfxBox.clip = "box";
    sounds->sfxBtn.clip = "click";
    sounds->sfxWoosh.clip = "woosh";
    sounds->sfxChapter.clip = "chapter";
    sounds->sfxChapter.pitch = 0.8f;
  }
  int Playing() {
    int n = 0;
    for (auto& [h, on] : audio().playing) n += on;
    return n;
  }
  BoardSounds* sounds;
};

TEST_F(BoardSoundsTest, MergesOverlapAndGoAfterTwoSeconds) {
  sounds->Sfx("merge", 1.2f);
  Frames(30);  // half a second later
  sounds->Sfx("merge", 1.4f);
  ASSERT_EQ(audio().played.size(), 2u);
  // Merge copies play at half the requested pitch: 1.2 gives 0.6 and 1.4 gives 0.7.
  EXPECT_FLOAT_EQ(audio().played[0].pitch, 0.6f);
  EXPECT_FLOAT_EQ(audio().played[1].pitch, 0.7f);
  EXPECT_EQ(Playing(), 2);
  EXPECT_EQ(sounds->copies(), 2);
  // The copies began at frames 0 and 30. At frame 121 only the first has passed 120 frames, and 30
  // frames later the second has too.
  Frames(91);  // the first copy is past its two seconds
  EXPECT_EQ(Playing(), 1);
  Frames(30);
  EXPECT_EQ(Playing(), 0);
  EXPECT_EQ(sounds->copies(), 0);
}

TEST_F(BoardSoundsTest, BoxCopiesPlayAtHalfVolumeWithTheSourcePitch) {
  sounds->Sfx("box", 3);
  ASSERT_EQ(audio().played.size(), 1u);
  EXPECT_FLOAT_EQ(audio().played[0].volume, 0.5f);
  EXPECT_FLOAT_EQ(audio().played[0].pitch, 1);
}

TEST_F(BoardSoundsTest, OtherSoundsRestartTheirSource) {
  sounds->Sfx("btn", 1);
  sounds->Sfx("btn", 1.1f);
  ASSERT_EQ(audio().played.size(), 2u);
  EXPECT_EQ(audio().played[1].clip, "click");
  EXPECT_FLOAT_EQ(audio().played[1].pitch, 1.1f);
  EXPECT_FALSE(audio().IsPlaying(audio().played[0].handle));
  EXPECT_TRUE(audio().IsPlaying(audio().played[1].handle));
  // The chapter sound keeps the pitch of its source.
  sounds->Sfx("chaptertitle", 2);
  EXPECT_FLOAT_EQ(audio().played.back().pitch, 0.8f);
}

TEST_F(BoardSoundsTest, UnknownNamesAbsentSourcesAndSilenceMakeNoSound) {
  sounds->Sfx("", 1);
  sounds->Sfx("fanfare", 1);
  sounds->Sfx("order", 1);  // no source set
  EXPECT_TRUE(audio().played.empty());
  Backend::SetString("NoSound", "");
  sounds->Sfx("btn", 1);
  sounds->Sfx("merge", 1);
  EXPECT_TRUE(audio().played.empty());
  Backend::DeleteKey("NoSound");
  sounds->Sfx("window", 1);
  EXPECT_EQ(audio().played.size(), 1u);
}

}  // namespace
}  // namespace mc
