// What the screens ask of the content: every picture that a screen or window
// names is in content/art, and every named sound of the board screen and the
// music are in content/sounds. The screens are built by the game itself, so
// what any builder names (today's and those still to come) is checked.
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "app/mergecase/app.h"
#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "engine/ui/ui.h"
#include "game/board/screen/board_sounds.h"
#include "game/services/backend.h"
#include "game/services/music_settings_check.h"
#include "tests/scenarios/scenario_support.h"

namespace mc::testing {
namespace {

namespace fs = std::filesystem;

class ScreenContent : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Backend::ResetProcessState();
    dir_ = FreshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    AppOptions o;
    o.headless = true;
    o.memoryStore = true;
    o.dataDir = dir_;
    o.seed = 3;
    o.skipTutorial = true;
    o.clock = DateTime::FromCivil(2026, 12, 23, 9, 0, 0, DateTimeKind::Local);
    app_ = std::make_unique<App>(o);
    ASSERT_TRUE(app_->Init());
    // Up to the board screen, with the start-up scene's overlay and windows beside it.
    for (int i = 0; i < 200 && !GameObject::Find("GameField/Board/Field/31"); ++i)
      app_->engine().Advance(0.1);
    ASSERT_NE(GameObject::Find("GameField/Board/Field/31"), nullptr);
  }
  void TearDown() override {
    app_.reset();
    Backend::ResetProcessState();
    fs::remove_all(dir_);
  }

  // Every component of type T in every loaded scene, shown or hidden
  // (windows and templates wait hidden), with the path of its object.
  template <typename T>
  static std::vector<std::pair<std::string, T*>> Everywhere() {
    std::vector<std::pair<std::string, T*>> out;
    for (Scene* s : Engine::Current().scenes().loadedScenes())
      for (auto& root : s->roots)
        root->Visit([&](GameObject& o) {
          for (auto& c : o.components())
            if (auto* t = dynamic_cast<T*>(c.get())) out.emplace_back(o.Path(), t);
        });
    return out;
  }

  std::string dir_;
  std::unique_ptr<App> app_;
};

const fs::path kContent = MC_CONTENT_DIR;

TEST_F(ScreenContent, EveryPictureAScreenNamesIsInTheContent) {
  std::map<std::string, std::string> missing;  // picture -> the first object naming it
  std::set<std::string> named;
  for (auto& [path, img] : Everywhere<Image>()) {
    if (img->sprite.empty()) continue;  // a plain rectangle in its tint
    named.insert(img->sprite);
    if (!fs::is_regular_file(kContent / "art" / (img->sprite + ".png"))) missing.emplace(img->sprite, path);
  }
  for (auto& [sprite, path] : missing) ADD_FAILURE() << "no content/art/" << sprite << ".png (named by " << path << ")";
  // The walk saw the screens: the help hand, the windows' frames, the loading overlay.
  for (const char* expected : {"hand", "window_frame", "loading_background", "loading_spinner", "icon_infinity"})
    EXPECT_TRUE(named.count(expected)) << expected << " is named by no screen";
}

TEST_F(ScreenContent, EveryNamedSoundAndTheMusicHaveAFile) {
  auto hasFile = [](const std::string& clip) {
    return fs::is_regular_file(kContent / "sounds" / (clip + ".wav")) ||
           fs::is_regular_file(kContent / "sounds" / (clip + ".ogg"));
  };
  int clips = 0;
  for (auto& [path, sounds] : Everywhere<BoardSounds>()) {
    for (const BoardSounds::Source* s : {&sounds->sfxMerge, &sounds->sfxWoosh, &sounds->sfxBtn, &sounds->sfxBox,
                                          &sounds->sfxOrder, &sounds->sfxChapter, &sounds->sfxMissionApply,
                                          &sounds->sfxNewLvl}) {
      EXPECT_FALSE(s->clip.empty()) << path << " has a sound source without a clip";
      if (s->clip.empty()) continue;
      ++clips;
      EXPECT_TRUE(hasFile(s->clip)) << "no content/sounds/" << s->clip << ".wav (a sound of " << path << ")";
    }
  }
  EXPECT_EQ(clips, 8);
  auto music = Everywhere<MusicSettingsCheck>();
  ASSERT_FALSE(music.empty());
  for (auto& [path, m] : music) EXPECT_TRUE(hasFile(m->clip)) << "no content/sounds/" << m->clip << ".wav (" << path << ")";
}

}  // namespace
}  // namespace mc::testing
