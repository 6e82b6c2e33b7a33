// --content: the game runs another content folder of the same layout, and
// a chapter written there plays without rebuilding.
#include <cctype>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/mergecase/app.h"
#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "game/services/backend.h"
#include "game/story/chapter_pack.h"
#include "tests/scenarios/child_process.h"
#include "tests/scenarios/game_scenario.h"

namespace mc::testing {
namespace {

namespace fs = std::filesystem;

// ContentPack gives a test its own copy of the content folders in pack_, below the test's
// directory, so a test can rewrite files there while MC_CONTENT_DIR stays as it is. The copy takes
// effect once pack_ is handed on as the content folder: through --content, through
// AppOptions::contentDir, or straight to LoadChapterPack.
class ContentPack : public GameScenario {
 protected:
  void SetUp() override {
    GameScenario::SetUp();
    pack_ = dir_ + "/pack";
    fs::create_directories(pack_);
    for (const char* d : {"catalogue", "config", "text", "chapters", "locations", "events", "renovation", "art"}) {
      std::error_code ec;
      // A folder the source lacks is skipped and leaves ec clear. The copy has no overwrite
      // option, so a file left in pack_ from before would set ec and stop SetUp here.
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
  // The match needs the exact shipped title line. If that title changes, nothing is replaced and
  // the loop below ends without seeing the new one.
  text = text::ReplaceAll(text, "s00c00_chapter_title=The Missing Lens", "s00c00_chapter_title=A Case Elsewhere");
  // The temporary stream closes at the end of this statement, so the table is on disk before the
  // app starts.
  std::ofstream(table, std::ios::binary) << text;

  const char* argv[] = {"mergecase", "--headless", "--content", pack_.c_str(), "--data-dir", dir_.c_str()};
  std::string error;
  // The count must match argv: the program name and five arguments make 6.
  auto o = ParseAppOptions(6, const_cast<char**>(argv), error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->contentDir, pack_);
  o->memoryStore = true;
  o->skipTutorial = true;
  o->seed = 3;
  app_ = std::make_unique<App>(*o);
  ASSERT_TRUE(app_->Init());
  bool shown = false;
  // Short steps catch a title that may show for a limited time; the limit is 200 steps of 0.1 s,
  // or 20 s of game time.
  for (int i = 0; i < 200 && !shown; ++i) {
    Run("wait 0.1");
    // Until the title object exists the answer is an error line and not JSON. Parsing without
    // exceptions turns that into a discarded value, which fails is_object() and lets the loop go
    // on.
    auto j = nlohmann::json::parse(Run("tree GameField/ChapterTitle/chapterTitle"), nullptr, false);
    shown = j.is_object() && j.value("shown", false) && j.value("text", "") == "A Case Elsewhere";
  }
  EXPECT_TRUE(shown);
}

TEST_F(ContentPack, AFolderThatIsNoPackIsRefused) {
  // The folder exists but holds nothing, so the refusal comes from its contents and not from a
  // missing path.
  const std::string empty = dir_ + "/empty";
  fs::create_directories(empty);
  const char* argv[] = {"mergecase", "--content", empty.c_str()};
  std::string error;
  EXPECT_FALSE(ParseAppOptions(3, const_cast<char**>(argv), error));
  EXPECT_NE(error.find("--content needs a content folder"), std::string::npos) << error;
}

// A pack with one broken file, then the game: it starts, says what was
// wrong where, and the board plays (a generator used twice spends one
// energy point and drops an item).
class BrokenContent : public ContentPack {
 protected:
  // Replaces the whole file, named relative to pack_. Call it before the game or the loader reads
  // the pack.
  void Write(const std::string& file, const std::string& text) {
    std::ofstream(fs::path(pack_) / file, std::ios::binary | std::ios::trunc) << text;
  }
  // A failed ASSERT in here leaves this method but not the test that called it, so the caller's
  // later checks still run.
  void PlayTheBoard() {
    AppOptions o = Headless(7);
    o.contentDir = pack_;
    o.memoryStore = true;
    Launch(o);
    // A fatal failure inside Launch returns from Launch alone; without this check the commands
    // below would run without a started game.
    if (HasFatalFailure()) return;
    Run("set chapter00_start 1");
    // The entry starts with column and row on a grid seven cells wide: 3,4 is cell 4 * 7 + 3 = 31,
    // the one tapped below. The 50 counts down with use.
    ASSERT_EQ(Run("set Board 3,4,bag_5,0,50,;"), "ok");
    auto up = [&] { return Shown("GameField/Board/Field/31") && !Shown("Loading"); };
    for (int i = 0; i < 100 && !up(); ++i) {
      Run("wait 0.1");
      // A story that cannot bring its location leaves the player at the
      // cafe, one tap from the board.
      if (!Shown("Loading") && Shown("GameField/BottomBar/play")) Run("tap GameField/BottomBar/play");
    }
    ASSERT_TRUE(up());
    Run("wait 1");
    // The first tap selects the generator and costs nothing; the second uses it, so energy goes
    // from 100 to 99 and the generator's count from 50 to 49.
    ASSERT_EQ(Run("tap GameField/Board/Field/31"), "ok");
    ASSERT_EQ(Run("tap GameField/Board/Field/31"), "ok");
    Run("wait 1");
    EXPECT_EQ(Run("get Energy"), "99");
    EXPECT_NE(Run("get Board").find("3,4,bag_5,0,49,"), std::string::npos) << Run("get Board");
  }
};

// One case: a file inside the pack, its complete new content, and a part of the log line to
// expect. The text is a std::string because content may hold zero bytes, which would end a plain C
// string.
struct BrokenFile {
  const char* file;
  std::string text;
  const char* logged;  // the log line's fault: file, entry and field
};

// A valid event to stand beside a broken one. It must stay above kBrokenFiles, whose initializer
// uses it.
const std::string kFair = R"({"eventScene": "fair", "boardPrefix": "Fair", "eventName": "FairEvent"})";
// The text/main.tsv case passes its length, 24, because a zero byte sits third; without the length
// the string would end after two bytes. An empty last field means that no log line is demanded.
const BrokenFile kBrokenFiles[] = {
    {"events/events.json", R"({"events": [{"eventScene": "christmas", "boardPrefix": 5}, )" + kFair + "]}",
     "events.json: event christmas: field \"boardPrefix\": must be a non-empty text; the event is left out"},
    {"events/events.json", "{\"events\": [", "events.json: file: field \"events\": not a JSON object"},
    {"chapters/chapters.json",
     R"({"commonCode": "common.lua", "chapters": [{"script": "chapter00/../../catalogue/chains.json"},
         {"script": "chapter01/chapter.lua"}]})",
     "chapters[0].script \"chapter00/../../catalogue/chains.json\" must name a file inside the chapters folder; "
     "the chapter is left out"},
    {"chapters/chapters.json",
     R"({"commonCode": "/etc/passwd", "chapters": [{"script": "chapter00/chapter.lua",
         "localization": ["../text/main.tsv"]}]})",
     "commonCode \"/etc/passwd\" must name a file inside the chapters folder"},
    {"chapters/chapters.json", "{\"chapters\": 7}", "\"chapters\" must be an array; the game plays without its story"},
    {"renovation/locations.json", R"({"locations": [{"name": "cafe1", "upgrades": "nothing"}], "upgradeSets": {}})",
     "locations.json: location cafe1: field \"upgrades\": no set nothing; the location is left out"},
    {"locations/index.json", "[", "Locations: index.json: not JSON"},
    {"locations/office.json", R"({"name": "office", "grid": {"width": -4}})", "office.json"},
    {"text/main.tsv", std::string("\xff\xfe\0\t\t\nkey\tonly one text\n", 24),
     "Texts: the main text table: 2 lines are not a key and 7 texts and were skipped (the first: line 1)"},
    {"chapters/chapter00/text.txt", "no text here\n\ns00c00_chapter_title=A Title\n",
     "Texts: a chapter's text table: 1 lines are not key=text and were skipped (the first: line 1)"},
    {"config/config.txt", "EnergyPrice = lots\nShopItemPrice=5\n",
     "Config: EnergyPrice = \"lots\" is not a whole number; 25 stays"},
    {"config/config.txt", std::string(4000, '#'), ""},
};

// Each table entry runs as a test of its own, with a new fixture and so a new SetUp, which keeps
// one broken file out of the next case.
class BrokenFileOfPack : public BrokenContent, public ::testing::WithParamInterface<BrokenFile> {};

TEST_P(BrokenFileOfPack, LeavesOutItsOwnPartAndTheBoardPlays) {
  const BrokenFile& c = GetParam();
  Write(c.file, c.text);
  // Cleared before the launch, because the faults are logged while the game loads its content.
  Log::ClearCaptured();
  PlayTheBoard();
  if (*c.logged) {
    EXPECT_TRUE(Log::Contains(c.logged)) << c.logged;
  }
}

// Named by file and number: "events_events_json_0".
void PrintTo(const BrokenFile& f, std::ostream* out) { *out << f.file; }
// GoogleTest wants unique names made of letters, digits and underscores, hence the replacement of
// slashes and dots.
INSTANTIATE_TEST_SUITE_P(Files, BrokenFileOfPack, ::testing::ValuesIn(kBrokenFiles),
                         [](const ::testing::TestParamInfo<BrokenFile>& info) {
                           std::string name = info.param.file;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           // The index keeps names apart when a file appears more than once, as
                           // events/events.json does in cases 0 and 1.
                           return name + "_" + std::to_string(info.index);
                         });

TEST_F(BrokenContent, ALinkOutOfTheChaptersFolderIsLeftOut) {
  // The script path itself looks harmless, with no ".." and no leading slash; it leaves the folder
  // only when the link is resolved.
  fs::create_symlink("/etc/hostname", fs::path(pack_) / "chapters/chapter00/outside.lua");
  Write("chapters/chapters.json", R"({"chapters": [{"script": "chapter00/outside.lua"}]})");
  std::string error;
  const ChapterPack pack = LoadChapterPack(pack_);
  // A bad chapter is recorded in faults and is not an error of the pack, so ok() still holds.
  ASSERT_TRUE(pack.ok()) << pack.error;
  ASSERT_EQ(pack.chapters.size(), 1u) << "the chapter keeps its place";
  EXPECT_EQ(pack.chapters[0].script, "");
  ASSERT_EQ(pack.faults.size(), 1u);
  EXPECT_NE(pack.faults[0].find("chapters[0].script \"chapter00/outside.lua\" leads out of the chapters folder"),
            std::string::npos)
      << pack.faults[0];
}

// An event whose board the catalogue lacks: its window still opens on the
// weekend, and going to its board brings the player back to the main board,
// which plays on.
TEST_F(BrokenContent, AnEventBoardTheCatalogueLacksLeadsBackToTheMainBoard) {
  const fs::path boards = fs::path(pack_) / "catalogue/boards.json";
  nlohmann::json doc = nlohmann::json::parse(ReadFile(boards.string()));
  // The count of 1 proves that the board was there to remove; with 0 the test would run on an
  // unchanged catalogue.
  ASSERT_EQ(doc["boards"].erase("fair"), 1u);
  Write("catalogue/boards.json", doc.dump());
  WriteDeviceId("0123456789abcdef0123456789abcdef");
  AppOptions o = Headless(5);
  o.contentDir = pack_;
  o.memoryStore = true;
  o.clock = DateTime::FromCivil(2027, 1, 7, 23, 59, 0, DateTimeKind::Local);  // before a fair's Friday
  Launch(o);
  ASSERT_FALSE(HasFatalFailure());
  Run("set chapter00_start 1");
  Run("set Lvl 4");
  ASSERT_EQ(Run("set Board 3,4,bag_5,0,50,;"), "ok");
  // From Thursday 23:59:00, 90 seconds lead to 00:00:30 on Friday.
  Run("wait 90");  // into Friday: the event's window opens by itself
  for (int i = 0; i < 100 && !Shown("GameField/TheFair_fair/frame/letsgo"); ++i) Run("wait 0.1");
  ASSERT_TRUE(Shown("GameField/TheFair_fair/frame/letsgo"));
  // Cleared after the window has opened, so the missing-board line must come from the trip to the
  // board and not from loading.
  Log::ClearCaptured();
  ASSERT_EQ(Run("tap GameField/TheFair_fair/frame/letsgo"), "ok");
  Run("wait 3");  // the scene change waits a second for the server time
  for (int i = 0; i < 100 && !(Shown("GameField/Board/Field/31") && !Shown("Loading")); ++i) Run("wait 0.1");
  EXPECT_TRUE(Log::Contains("boards.json: board \"fair\": missing"));
  ASSERT_FALSE(Shown("GameField/TopBar/maingame")) << "back on the main board";
  Run("wait 1");
  ASSERT_EQ(Run("tap GameField/Board/Field/31"), "ok");
  ASSERT_EQ(Run("tap GameField/Board/Field/31"), "ok");
  Run("wait 1");
  EXPECT_EQ(Run("get Energy"), "99");
}

// The catalogue is what the game cannot run without: the game refuses at
// start, before it reads a command, with the reason and a failing status.
TEST_F(BrokenContent, ABrokenCatalogueIsRefusedAtStartWithAFailingStatus) {
  struct Case { const char* file; const char* text; const char* reason; };
  const Case cases[] = {
      {"catalogue/chains.json", "{\"chains\": 5}", "chains.json: field \"chains\": must be a list"},
      {"catalogue/boards.json", "{\"boards\": {}}", "boards.json: board \"main\": missing"},
      {"catalogue/characters.json", "[", "characters.json: not valid JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // A new copy for each case keeps the faults apart: with chains.json still broken, the
    // boards.json case could be refused for the wrong reason.
    SetUp();
    Write(c.file, c.text);
    const std::string errors = dir_ + "/stderr.txt";
    // The real executable runs here because the exit status is part of the check. Its standard
    // error goes to a file, since ChildProcess puts only input and output on pipes.
    ChildProcess game({MC_GAME_BIN, "--headless", "--content", pack_, "--data-dir", dir_ + "/data", "--seed", "1"},
                      errors);
    game.Send("get Tutorial");
    // ReadLine gives none both at the end of output and on a timeout. The Wait below tells them
    // apart, since a game that is still running yields -1 and not 1.
    EXPECT_EQ(game.ReadLine(20000), std::nullopt) << "no command is answered";
    EXPECT_EQ(game.Wait(20000), 1);
    // Read after Wait, when the ended game has written all its messages.
    const std::string said = ReadFile(errors);
    EXPECT_NE(said.find(std::string("mergecase: the catalogue cannot be used: ")), std::string::npos) << said;
    EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(dir_ + "/data/prefs.dat")) << "nothing was stored";
    TearDown();
  }
}

}  // namespace
}  // namespace mc::testing
