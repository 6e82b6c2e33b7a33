// The chapter checker on the sample content (clean, and using the whole
// chapter contract) and on a pack with a fault of every kind it reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/device/headless.h"
#include "game/customers/player_level.h"
#include "game/story/chapter_lint.h"
#include "game/story/chapter_pack.h"
#include "game/story/data_factory.h"

namespace mc::testing {
namespace {

namespace fs = std::filesystem;

// Gives the checker headless devices while it runs inside the test process. The platform is
// reached through a global pointer, so it must be filled before it is set and must outlive each
// use.
class LintTest : public ::testing::Test {
 protected:
  LintTest() {
    platform_.FillHeadless();
    Platform::Set(&platform_);
    Log::SetEcho(false);
  }
  // The destructor's body runs before the members are destroyed, so the global pointer is cleared
  // while platform_ still exists.
  ~LintTest() override { Platform::Set(nullptr); }
  Platform platform_;
};

// Runs the checker's executable; its output, and its exit status in `status`.
std::string RunLint(const std::string& dir, int& status) {
  // The quotes keep a path with blanks in one piece for the shell, and error output is joined to
  // the normal output so that a failing test can print both.
  const std::string cmd = std::string(MC_LINT_BIN) + " '" + dir + "' 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  while (p && fgets(buf, sizeof buf, p)) out += buf;
  // The output is read to its end before the process is closed, so the checker cannot block on a
  // full pipe. If it could not be started or was killed by a signal, the status is -1, which
  // differs from the 0, 1 and 2 the tests expect.
  const int rc = p ? pclose(p) : -1;
  status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

TEST_F(LintTest, TheSampleStoryIsClean) {
  const LintReport r = LintContent(MC_CONTENT_DIR);
  // Each problem becomes a failure of its own, so one run lists them all.
  for (const auto& p : r.problems) ADD_FAILURE() << p.Text();
  EXPECT_EQ(r.chapters, 2);
  EXPECT_EQ(r.locations, 2);
  int status = -1;
  // The same content goes through the executable as well, which must agree with the library call
  // in its exit status and in its closing summary.
  const std::string out = RunLint(MC_CONTENT_DIR, status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("0 problems in 2 chapters and 2 locations"), std::string::npos) << out;
}

TEST_F(LintTest, TheSampleStoryUsesTheWholeContract) {
  const ChapterPack pack = LoadChapterPack(MC_CONTENT_DIR);
  ASSERT_TRUE(pack.ok()) << pack.error;
  ASSERT_FALSE(pack.commonCode.empty());
  ASSERT_EQ(pack.chapters.size(), 2u);
  // The common code and all chapters are searched as one text, so a command counts as used
  // wherever it stands.
  std::string all = pack.commonCode;
  for (const auto& c : pack.chapters) all += c.script;
  for (const char* cmd : {"Print", "Video", "ChapterText", "Walk", "SetTo", "MoveTo", "StartDialog", "EndDialog",
                          "Say", "SetupAnim", "Play", "ApplyAnim", "ResetAnim", "SetActive", "SetState", "Delay",
                          "SetupLocation", "ChangeLocation", "ShowLocationCaption", "MoveCamera", "CameraTo",
                          "InvestigationCompleted", "ShowChapterTitle", "PlayLevel", "Parallel", "Sequence"}) {
    SCOPED_TRACE(cmd);
    // The name must stand at the start or after something other than a letter, a dot or a colon,
    // and must be followed by a bracket. So neither "PlayLevel(" nor "df:Play(" counts as a use of
    // Play.
    EXPECT_TRUE(std::regex_search(all, std::regex(std::string("(^|[^A-Za-z.:])") + cmd + "\\(")));
  }
  // The names come from the factory itself, so an operation added there fails this test until the
  // sample story uses it.
  for (const char* op : DataFactory::OperationNames()) {
    SCOPED_TRACE(op);
    EXPECT_TRUE(std::regex_search(all, std::regex(std::string("df[.:]") + op + "\\(")));
  }
  // Both groups nested in each other.
  EXPECT_TRUE(std::regex_search(all, std::regex(R"(Sequence\(function\(\)[^]*?Parallel\(function\(\)[^]*?Sequence\(function\(\))")));
  // In these patterns "[^]*?" also runs across line ends, which a plain dot would not. What they
  // check is the order in which the groups open in the text.
  EXPECT_TRUE(std::regex_search(all, std::regex(R"(Parallel\(function\(\)\s*\n[^]*?Sequence\(function\(\))")));
  // The first mission of the first chapter costs what the board tutorial's merges make.
  EXPECT_NE(pack.chapters[0].script.find("df:Mission(0, \"s00c00_mission_1\", {}, Steps(df, 1), 1, { \"optic_3\" }"),
            std::string::npos);
}

// Every cost of the sample story can be made at the level a player has
// when its step opens, counting only the one experience point each finished
// mission gives: some generator of the main board drops the item, or a
// lower level of its chain, at that level (a drop needs the player's level
// to reach the dropped item's minLvlForOrder).
TEST_F(LintTest, TheSampleStorysCostsCanBeMadeAtTheLevelTheirStepsOpenAt) {
  const LintReport r = LintContent(MC_CONTENT_DIR);
  ASSERT_FALSE(r.missions.empty());
  std::ifstream chainsFile(std::string(MC_CONTENT_DIR) + "/catalogue/chains.json");
  std::ifstream boardsFile(std::string(MC_CONTENT_DIR) + "/catalogue/boards.json");
  const Json chains = Json::parse(chainsFile), boards = Json::parse(boardsFile);
  // Only generators from these chains count later, since the player works on the main board.
  std::set<std::string> mainChains;
  for (const auto& c : boards["boards"]["main"]["boardChains"]) mainChains.insert(c.get<std::string>());
  // Levels count from 1 within a chain. A tile that gives no minLvlForOrder gets 0 and so is open
  // from the start.
  struct Place { std::string chain; int level; int minLvl; };
  std::map<std::string, Place> places;
  std::vector<std::string> drops;
  for (const auto& c : chains["chains"]) {
    const std::string chain = c["name"];
    int level = 0;
    for (const auto& t : c["tiles"]) {
      ++level;
      // A tile without a name is called after its chain and level: the third tile of a chain
      // "optic" would be "optic_3".
      const std::string name = t.value("name", chain + "_" + std::to_string(level));
      // Tiles of all chains are entered, not just those of the main board, because a generator may
      // drop items from another chain and each drop is looked up here.
      places[name] = {chain, level, t.value("minLvlForOrder", 0)};
      // A tile is taken as a generator only if it uses energy and has a container. An item dropped
      // by several generators is listed more than once, which does not change the answer.
      if (mainChains.count(chain) && t.value("energy", false) && t.contains("container"))
        for (const auto& d : t["container"]) drops.push_back(d.get<std::string>());
    }
  }
  // An item can be made from a drop of the same chain at its own level or below: for level 3,
  // drops of level 1, 2 or 3 will do, but not 4. An item unknown to the catalogue makes at()
  // throw, which fails the test.
  auto makes = [&](const std::string& item, int lvl) {
    const Place& want = places.at(item);
    return std::any_of(drops.begin(), drops.end(), [&](const std::string& d) {
      const Place& p = places.at(d);
      return p.chain == want.chain && p.level <= want.level && p.minLvl <= lvl;
    });
  };
  int exp = 0;
  for (const LintMission& m : r.missions) {
    // Climbs from level 0 for as long as the experience so far pays for the next level.
    int lvl = 0;
    while (GetLvlExp(lvl + 1, {}, false) <= exp) ++lvl;
    for (const std::string& item : m.cost)
      EXPECT_TRUE(makes(item, lvl)) << "chapter " << m.chapter + 1 << ", mission " << m.mission + 1 << ": "
                                    << item << " at level " << lvl;
    // The point is added after the mission's costs are checked, so the first mission is judged
    // with 0 points and the sixth with 5.
    ++exp;
  }
  EXPECT_EQ(r.missions.size(), 6u);
}

// A pack with the built-in catalogue, texts and locations and chapters of
// our own.
class BrokenPack : public LintTest {
 protected:
  // The process id and the test's name keep tests that run side by side out of each other's
  // folders.
  BrokenPack() {
    dir_ = fs::temp_directory_path() / ("mc_lint_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a broken-off run may have left under the same name, so no old chapter gets into
    // the check.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const char* d : {"catalogue", "text", "locations"})
      fs::copy(fs::path(MC_CONTENT_DIR) / d, dir_ / d, fs::copy_options::recursive);
    // The chapters folder starts empty: the sample's own chapters are not copied, and a test sees
    // just what it writes.
    fs::create_directories(dir_ / "chapters");
  }
  ~BrokenPack() override { fs::remove_all(dir_); }
  // The stream is a temporary, so the file is flushed and closed when the statement ends and can
  // be read at once. Writing the same name again replaces the text.
  void Write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }
  // Checks the folder afresh on each call, so a test may rewrite a file and ask again.
  std::vector<std::string> Problems() {
    std::vector<std::string> out;
    for (const auto& p : LintContent(dir_.string()).problems) out.push_back(p.Text());
    return out;
  }
  // Looks for a part of a line, so an expected text may leave out the end of a message, and a
  // short fragment is enough to show that something is not mentioned.
  static bool Has(const std::vector<std::string>& all, const std::string& line) {
    for (const auto& l : all)
      if (l.find(line) != std::string::npos) return true;
    return false;
  }
  fs::path dir_;
};

TEST_F(BrokenPack, EveryFaultIsReportedWithItsFileAndLine) {
  Write("chapters/chapters.json", R"({"commonCode": "common.lua", "chapters": [
    {"script": "one.lua", "localization": ["one.txt"]},
    {"script": "two.lua"}]})");
  // Talk hides Say inside the common code, yet the faults in its arguments are expected at the
  // lines of one.lua that call Talk, where the chapter's writer can mend them.
  Write("chapters/common.lua", "function Talk(who, key) StartDialog() Say(who, 'default', key, '', '', '', '', false, false) EndDialog() end\n");
  Write("chapters/one.txt", "s00c00_chapter_title=One\ns00c00_mission_1=M1\ns00c00_mission_2=M2\nkey_ok=ok\nname_v=V\n");
  Write("chapters/one.lua", R"(function CreateChapter(df) return df:Chapter(0, 0, 's00c00_chapter_title', {df:Character('vesperin', 'name_v')}, {}, {}, nil, {}) end
function CreateInvestigation(df)
  return df:Investigation(1, {
    df:Mission(0, 's00c00_mission_1', {}, {}, 2, {'optic_3', 'golden_lens'}, {}),
    df:Mission(1, 's00c00_mission_2', {}, {}, 1, {'optic_1', 'balloon_2', 'bag_3'}, {}),
  })
end
function CreateInteractiveEnvironment(df) return df:InteractiveEnvironment({}) end
function PrepareLocation() ChangeLocation('office') end
function StartInvestigation()
  Walk('vesperin', 'office_roof', 1, true)
  Walk('mystery', 'office_desk', 1, true)
  Talk('Vesperin', 'key_ok')
  Talk('vesperin', 'key_missing')
  Parallel(function() SetState('lamp', 'on') SetActive('unicorn', false) end)
  MoveCamera('vesperin', 'fast', 0, 0, false)
  ChangeLocation('moon')
end
function InvestigationStarted() Play('lamp_of_aladdin', 'Rub', 0) end
function ApplyMission1Action0() CameraTo('ghost', 1, 0, false) end
function ApplyMission2Action0() MoveTo('anna', 'office_window', 0) end
)");
  Write("chapters/two.lua", "function CreateChapter(df)\n  return df:Chapter(0, 1,\nend\n");
  const auto p = Problems();
  for (const char* expected : {
           "chapters/one.lua:11: Walk: no location has a move point named \"office_roof\"",
           "chapters/one.lua:12: Walk: no location has a character named \"mystery\"",
           "chapters/one.lua:13: Say: the chapter's cast has no character \"Vesperin\"",
           "chapters/one.lua:14: Say: the text key \"key_missing\" is in no text table",
           "chapters/one.lua:15: SetActive: no location has an object named \"unicorn\"",
           "chapters/one.lua:16: MoveCamera: argument 2 must be a number, not a string",
           "chapters/one.lua:17: ChangeLocation: there is no location \"moon\"",
           "chapters/one.lua:19: Play: no location has an animated object named \"lamp_of_aladdin\"",
           "chapters/one.lua:20: CameraTo: no location has an object named \"ghost\"",
           "chapters/one.lua:4: mission 1 costs \"golden_lens\", which is not an item of the catalogue",
           // The fair's tents drop balloons, and nothing drops a bag below the bag generators.
           "chapters/one.lua:5: mission 2 costs \"balloon_2\", which the main board can never make",
           "chapters/one.lua:5: mission 2 costs \"bag_3\", which the main board can never make",
           "chapters/one.lua: mission 1 step 1: ApplyMission1Action1 is not defined",
           "chapters/two.lua:3: Script error loading chapters/two.lua",
       }) {
    EXPECT_TRUE(Has(p, expected)) << expected;
  }
  // What is right is not reported.
  EXPECT_FALSE(Has(p, "\"lamp\""));
  EXPECT_FALSE(Has(p, "key_ok"));
  // Anna is not in this chapter's cast but is moved in ApplyMission2Action0. Moving asks for a
  // character of some location, while Say asks for one of the cast.
  EXPECT_FALSE(Has(p, "\"anna\""));
  EXPECT_FALSE(Has(p, "optic_3"));
  EXPECT_FALSE(Has(p, "optic_1"));
  // The list above has 14 entries, so the count shows that nothing else is reported. The text is
  // put together only if the check fails.
  EXPECT_EQ(p.size(), 14u) << [&] {
    std::string all;
    for (const auto& l : p) all += l + "\n";
    return all;
  }();
  int status = -1;
  const std::string out = RunLint(dir_.string(), status);
  // The exit status tells the outcomes apart: 0 for no problems, 1 for problems found, and 2 for a
  // folder that cannot be checked, as in the last test.
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("14 problems in 2 chapters and 2 locations"), std::string::npos) << out;
}

TEST_F(BrokenPack, TheStorysFirstStepNeedsAnItemCost) {
  Write("chapters/chapters.json", R"({"chapters": [{"script": "one.lua", "localization": ["one.txt"]},
                                                   {"script": "two.lua", "localization": ["one.txt"]}]})");
  Write("chapters/one.txt", "s00c00_chapter_title=One\ns00c01_chapter_title=Two\ns00c00_mission_1=M\ns00c01_mission_1=M\n");
  // Both chapters share these functions, so they are complete apart from the cost and nothing else
  // is reported.
  const std::string rest = R"(
function CreateInteractiveEnvironment(df) return df:InteractiveEnvironment({}) end
function PrepareLocation() end
function StartInvestigation() end
function InvestigationStarted() end
function ApplyMission1Action0() end
)";
  // The first chapter's first mission costs nothing; a later chapter's may.
  Write("chapters/one.lua", "function CreateChapter(df) return df:Chapter(0, 0, 's00c00_chapter_title', {}, {}, {}, nil, {}) end\n"
                            "function CreateInvestigation(df) return df:Investigation(1, {df:Mission(0, 's00c00_mission_1', {}, {}, 1, {}, {})}) end\n" + rest);
  // This mission costs nothing either. As the check below finds a single problem, the rule is
  // shown to hold for the first chapter alone.
  Write("chapters/two.lua", "function CreateChapter(df) return df:Chapter(0, 1, 's00c01_chapter_title', {}, {}, {}, nil, {}) end\n"
                            "function CreateInvestigation(df) return df:Investigation(1, {df:Mission(0, 's00c01_mission_1', {}, {}, 1, {}, {})}) end\n" + rest);
  auto p = Problems();
  ASSERT_EQ(p.size(), 1u) << (p.empty() ? "" : p[0]);
  EXPECT_TRUE(Has(p, "chapters/one.lua: mission 1 of the first chapter costs no item of the catalogue")) << p[0];
  // A cost of items the catalogue does not have is no better.
  Write("chapters/one.lua", "function CreateChapter(df) return df:Chapter(0, 0, 's00c00_chapter_title', {}, {}, {}, nil, {}) end\n"
                            "function CreateInvestigation(df) return df:Investigation(1, {df:Mission(0, 's00c00_mission_1', {}, {}, 1, {'golden_lens'}, {})}) end\n" + rest);
  // No count is checked this time, since the unknown item is a fault of its own as well.
  p = Problems();
  EXPECT_TRUE(Has(p, "mission 1 of the first chapter costs no item of the catalogue"));
}

TEST_F(BrokenPack, HostileChaptersAreReportedAtTheirLineAndTheCheckEnds) {
  // A command at the top of the file, a pattern that backtracks without
  // end, a group that nests itself, a text that takes all memory, commands
  // without end: each is the game's own error, at its line, and the checker
  // goes on to the end.
  Write("chapters/chapters.json", R"({"chapters": [{"script": "one.lua", "localization": ["one.txt"]}]})");
  Write("chapters/one.txt", "s00c00_chapter_title=One\ns00c00_mission_1=M\n");
  // The pattern has 150 starred parts and a "b" that the 5000 letters never contain, so the ways
  // to split them are practically endless. F passes itself to Sequence, so each group opens
  // another, and the repeated "x" asks for a billion bytes.
  Write("chapters/one.lua", R"(function CreateChapter(df) return df:Chapter(0, 0, 's00c00_chapter_title', {}, {}, {}, nil, {}) end
function CreateInvestigation(df) return df:Investigation(1, {df:Mission(0, 's00c00_mission_1', {}, {}, 1, {'optic_3'}, {})}) end
function CreateInteractiveEnvironment(df) return df:InteractiveEnvironment({}) end
function PrepareLocation()
  local s = ("a"):rep(5000)
  s:find(("a*"):rep(150) .. "b")
end
function StartInvestigation()
  local function F() Sequence(F) end
  F()
end
function InvestigationStarted()
  local t = {}
  t[1] = ("x"):rep(1e9)
end
function ApplyMission1Action0() for i = 1, 1e9 do Print(i) end end
FadeOut(1)
Print('at the top')
)");
  // Getting an answer here is part of the test: without limits on patterns, nesting, memory and
  // commands, this call would not come back in any useful time.
  const auto p = Problems();
  std::string all;
  for (const auto& l : p) all += l + "\n";
  for (const char* expected : {
           "chapters/one.lua:18: Print was issued with no task frame open (outside a chapter function)",
           "chapters/one.lua:6: Script error in PrepareLocation: chapters/one.lua:6: string.find: the pattern was stopped",
           "chapters/one.lua:9: Script error in StartInvestigation: chapters/one.lua:9: Sequence: groups are nested "
           "more than 32 deep",
           "chapters/one.lua:14: Script error in InvestigationStarted: chapters/one.lua:14: not enough memory",
           "chapters/one.lua:16: Script error in ApplyMission1Action0: chapters/one.lua:16: Print: 250000 commands "
           "already wait to play",
       }) {
    EXPECT_TRUE(Has(p, expected)) << expected << "\n" << all;
  }
  // The do-nothing command at the top is no error, as in the game.
  EXPECT_FALSE(Has(p, "FadeOut")) << all;
  // Five faults, one for each piece of code that was stopped: an error in one function does not
  // keep the others from being run, nor is it reported twice.
  EXPECT_EQ(p.size(), 5u) << all;
}

TEST_F(BrokenPack, ABrokenIndexIsOneProblem) {
  // The script's path climbs out of the chapters folder. The index is refused for it, so this one
  // message is all that is reported.
  Write("chapters/chapters.json", R"({"chapters": [{"script": "../../etc/passwd"}]})");
  const auto p = Problems();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_NE(p[0].find("must name a file inside the chapters folder"), std::string::npos) << p[0];
  int status = -1;
  RunLint((dir_ / "nowhere").string(), status);
  // A folder that does not exist gives 2, so a script calling the checker can tell it from a story
  // with problems.
  EXPECT_EQ(status, 2);
}

}  // namespace
}  // namespace mc::testing
