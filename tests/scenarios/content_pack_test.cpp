// --content: the game runs another content folder of the same layout, and
// a chapter written there plays without rebuilding.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/mergecase/app.h"
#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "game/services/backend.h"
#include "tests/scenarios/game_scenario.h"

namespace mc::testing {
namespace {

namespace fs = std::filesystem;

class ContentPack : public GameScenario {
 protected:
  // The test edits its own copy of the content, so the source folder stays untouched. A folder
  // absent from the source is skipped with `ec` still clear; a failed copy ends the setup, and
  // gtest then skips the test body.
  void SetUp() override {
    GameScenario::SetUp();
    pack_ = dir_ + "/pack";
    fs::create_directories(pack_);
    for (const char* d : {"catalogue", "config", "text", "chapters", "locations", "events", "renovation", "art"}) {
      std::error_code ec;
      if (fs::exists(fs::path(MC_CONTENT_DIR) / d))
        fs::copy(fs::path(MC_CONTENT_DIR) / d, fs::path(pack_) / d, fs::copy_options::recursive, ec);
      ASSERT_FALSE(ec) << ec.message();
    }
  }
  std::string pack_;
};

TEST_F(ContentPack, AChapterWrittenElsewherePlays) {
  // The pack's first chapter opens with a title of its own.
  const fs::path table = fs::path(pack_) / "chapters/chapter00/text.txt";
  std::string text = ReadFile(table.string());
  text = text::ReplaceAll(text, "s00c00_chapter_title=The Missing Lens", "s00c00_chapter_title=A Case Elsewhere");
  // The stream is a temporary, closed at the end of this statement, so the new text is on disk
  // before the app reads it.
  std::ofstream(table, std::ios::binary) << text;

  const char* argv[] = {"mergecase", "--headless", "--content", pack_.c_str(), "--data-dir", dir_.c_str()};
  std::string error;
  // The count must match the entries of `argv`, program name included.
  auto o = ParseAppOptions(6, const_cast<char**>(argv), error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->contentDir, pack_);
  o->memoryStore = true;
  o->skipTutorial = true;
  o->seed = 3;
  app_ = std::make_unique<App>(*o);
  ASSERT_TRUE(app_->Init());
  bool shown = false;
  // Up to 200 waits of 0.1 give the title about 20 seconds to appear. Until it does, a reply that
  // isn't JSON parses to a discarded value instead of throwing, and the `is_object` check turns it
  // down.
  for (int i = 0; i < 200 && !shown; ++i) {
    Run("wait 0.1");
    auto j = nlohmann::json::parse(Run("tree GameField/ChapterTitle/chapterTitle"), nullptr, false);
    shown = j.is_object() && j.value("shown", false) && j.value("text", "") == "A Case Elsewhere";
  }
  EXPECT_TRUE(shown);
}

TEST_F(ContentPack, AFolderThatIsNoPackIsRefused) {
  // The folder exists but holds nothing, so the refusal comes from its contents, not from a
  // missing path.
  const std::string empty = dir_ + "/empty";
  fs::create_directories(empty);
  const char* argv[] = {"mergecase", "--content", empty.c_str()};
  std::string error;
  EXPECT_FALSE(ParseAppOptions(3, const_cast<char**>(argv), error));
  EXPECT_NE(error.find("--content needs a content folder"), std::string::npos) << error;
}

}  // namespace
}  // namespace mc::testing
