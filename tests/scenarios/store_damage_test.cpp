// The store file damaged on disk, one kind of line at a time, and cut at
// every line boundary, then the game starts again on it: the device store
// and its mirror give each other back what the other lost, the wipe rule
// never takes a finished game for a new one while either side remembers
// it, and the mirror the next upload would send holds every key.
#include <algorithm>
#include <fstream>
#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "engine/desktop/file_prefs.h"
#include "engine/device/headless.h"
#include "game/services/backend.h"
#include "tests/scenarios/game_scenario.h"
#include "tests/scenarios/scenario_support.h"

namespace mc::testing {
namespace {

using Store = std::map<std::string, std::string>;  // key -> "!n" or the string

class StoreDamage : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    dir_ = FreshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    path_ = dir_ + "/" + FilePrefs::kFileName;
  }
  void TearDown() override {
    Stop();
    std::filesystem::remove_all(dir_);
  }

  // A process on the store file: device services, engine and service object.
  void Start() {
    Stop();
    platform_ = std::make_unique<Platform>();
    platform_->prefs = std::make_unique<FilePrefs>(dir_);
    platform_->FillHeadless();
    Platform::Set(platform_.get());
    Backend::ResetProcessState();
    engine_ = std::make_unique<Engine>();
    GameObject::Create("Backend")->AddComponent<Backend>()->enabled = false;
    // The first store write of the game loads the mirror.
    Backend::InitPlayerPrefs();
  }
  void Stop() {
    if (platform_) platform_->prefs->Flush();
    engine_.reset();
    Backend::ResetProcessState();
    Platform::Set(nullptr);
    platform_.reset();
  }

  // What a played game keeps, written through the game's store.
  void PlayedGame() {
    std::filesystem::remove(path_);
    Start();
    Backend::SetInt("Tutorial", -1);
    Backend::SetString("Board", "3,4,bag_5,0,40,;2,3,optic_1,1,0,;0,0,crate_1,0,0,;");
    Backend::SetInt("Exp", 340);
    Backend::SetInt("Lvl", 6);
    Backend::SetInt("Gems", 72);
    Backend::SetInt("Energy", 18);
    Backend::SetString("GameStart", "5251021959627387904");
    Backend::SetInt("gen_lvl_bag_2", 1);
    Backend::SetString("chapter01state", "door=open");
    Backend::SetString("PlayerName", "Ann Lee");
    // Two keys the device alone holds: they cannot come back from a mirror.
    platform_->prefs->SetString("LastLoadedConfig", "EnergyPrice=30\n");
    Backend::SetString("Odd", "a|b");
    Stop();
    intact_ = ReadFile(path_);
    game_ = Read();
  }

  // Every key of the device store, as the mirror would hold it.
  Store Device() const {
    Store out;
    for (const auto& [k, v] : Platform::Get().prefs->All())
      if (k != "PlayerPrefs") out[k] = v.isInt ? "!" + std::to_string(v.i) : v.s;
    return out;
  }
  Store Read() {
    Start();
    Store s = Device();
    Stop();
    return s;
  }
  // The device's keys that the mirror must hold, and the mirror itself.
  void ExpectMirrorMatchesDevice(const std::string& where) {
    Store device = Device(), mirror;
    device.erase("LastLoadedConfig");
    device.erase("Odd");
    for (const auto& [k, v] : *Backend::playerPrefs) mirror[k] = v;
    EXPECT_EQ(mirror, device) << where;
    const Store stored = [&] {
      Store m;
      for (const auto& [k, v] : Backend::GetPlayerPrefsFromString(
               Platform::Get().prefs->GetString("PlayerPrefs", "")))
        m[k] = v;
      return m;
    }();
    EXPECT_EQ(stored, device) << where << ": the stored mirror";
  }

  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < intact_.size()) {
      std::size_t end = intact_.find('\n', pos);
      out.push_back(intact_.substr(pos, end - pos + 1));
      pos = end + 1;
    }
    return out;
  }
  static std::string KeyOf(const std::string& line) {
    auto f = text::Split(line, ' ');
    return f.size() >= 2 ? f[1] : "";
  }

  std::string dir_, path_, intact_;
  Store game_;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<Engine> engine_;
};

TEST_F(StoreDamage, EachDamagedLineComesBackFromTheOtherSide) {
  PlayedGame();
  ASSERT_EQ(game_.count("Tutorial"), 1u);
  const auto lines = Lines();
  ASSERT_GT(lines.size(), 10u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool frame = i == 0 || i + 1 == lines.size();  // the header and the end line
    const std::string key = frame ? "(frame)" : KeyOf(lines[i]);
    SCOPED_TRACE("damaged line " + std::to_string(i) + ": " + key);
    std::string text = intact_;
    const std::size_t at = intact_.find(lines[i]) + lines[i].size() / 2;
    text[at] = text[at] == 'x' ? 'y' : 'x';
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << text;
    Log::ClearCaptured();
    Start();
    Store expected = game_;
    // The device's own keys live on their line alone.
    if (key == "LastLoadedConfig" || key == "Odd") expected.erase(key);
    EXPECT_EQ(Device(), expected);
    ExpectMirrorMatchesDevice("after the restart");
    if (!frame) {
      EXPECT_TRUE(Log::Contains(key == "PlayerPrefs" ? "mirror was missing; rebuilt"
                                                     : "taken back from its mirror") ||
                  key == "LastLoadedConfig" || key == "Odd");
    }
    Stop();
    // The repair is on disk: the next start reads an intact file.
    EXPECT_EQ(Read(), expected) << "after a second restart";
  }
}

// What a start on `text` must keep: every entry of an intact line, and,
// when the mirror survived, every key it holds; when the tutorial's state
// went with both but a played game is left, the tutorial counts as done.
Store Kept(const std::string& text, const Store& game) {
  std::map<std::string, DevicePrefs::Value> lines;
  FilePrefs::Parse(text, lines);
  Store kept;
  for (const auto& [k, v] : lines)
    if (k != "PlayerPrefs") kept[k] = v.isInt ? "!" + std::to_string(v.i) : v.s;
  if (lines.count("PlayerPrefs")) {
    for (const auto& [k, v] : game)
      if (k != "LastLoadedConfig" && k != "Odd") kept.emplace(k, v);
  }
  const bool played = kept.count("Board") || kept.count("Exp") || kept.count("chapter01state");
  if (!kept.count("Tutorial") && played) kept["Tutorial"] = "!-1";
  return kept;
}

TEST_F(StoreDamage, AFileCutAtAnyLineKeepsWhatEitherSideStillHolds) {
  PlayedGame();
  const auto lines = Lines();
  std::string kept;
  for (std::size_t n = 0; n <= lines.size(); ++n) {
    SCOPED_TRACE("the first " + std::to_string(n) + " lines");
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << kept;
    Start();
    EXPECT_EQ(Device(), Kept(kept, game_));
    ExpectMirrorMatchesDevice("after the restart");
    Stop();
    if (n < lines.size()) kept += lines[n];
  }
}

// The damage of the field: cuts at every byte of the mirror's line and the
// tutorial's (the two that sit side by side, as the keys sort), zeroed
// blocks, lost and repeated lines, a CRLF copy. None of them may wipe the
// game: what is intact stays, the tutorial counts as done while a played
// game is left, the damaged file is kept as it was before it is written
// over, and a second start finds what the first one left.
TEST_F(StoreDamage, ADamagedStoreIsNeverWipedAndKeepsEveryIntactEntry) {
  PlayedGame();
  const auto lines = Lines();
  std::size_t mirrorAt = 0, tutorialEnd = 0;
  for (std::size_t i = 0, at = 0; i < lines.size(); at += lines[i++].size()) {
    if (KeyOf(lines[i]) == "PlayerPrefs") mirrorAt = at;
    if (KeyOf(lines[i]) == "Tutorial") tutorialEnd = at + lines[i].size();
  }
  ASSERT_GT(mirrorAt, 0u);
  ASSERT_EQ(intact_.find("I Tutorial "), mirrorAt + lines[std::find_if(lines.begin(), lines.end(), [](auto& l) {
                                                                 return KeyOf(l) == "PlayerPrefs";
                                                               }) - lines.begin()].size())
      << "the mirror's line sits just before the tutorial's";
  std::vector<std::pair<std::string, std::string>> variants;
  for (std::size_t at = mirrorAt + 1; at < tutorialEnd; at += 3)
    variants.emplace_back("cut at byte " + std::to_string(at), intact_.substr(0, at));
  for (std::size_t at = 0; at + 16 < intact_.size(); at += intact_.size() / 12) {
    std::string t = intact_;
    std::fill(t.begin() + static_cast<std::ptrdiff_t>(at), t.begin() + static_cast<std::ptrdiff_t>(at) + 16, '\0');
    variants.emplace_back("16 zero bytes at " + std::to_string(at), t);
  }
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
    std::string without;
    for (std::size_t k = 0; k < lines.size(); ++k)
      if (k != i) without += lines[k];
    variants.emplace_back("without the line of " + KeyOf(lines[i]), without);
  }
  {
    std::string twice = intact_, both;
    twice.insert(mirrorAt, lines[1]);
    variants.emplace_back("a line written twice", twice);
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (KeyOf(lines[i]) != "PlayerPrefs" && KeyOf(lines[i]) != "Tutorial") both += lines[i];
    variants.emplace_back("the mirror's and the tutorial's lines lost", both);
    std::string crlf;
    for (char c : intact_) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    variants.emplace_back("CRLF line ends", crlf);
    variants.emplace_back("the first half", intact_.substr(0, intact_.size() / 2));
  }
  ASSERT_GE(variants.size(), 50u);
  for (const auto& [what, text] : variants) {
    SCOPED_TRACE(what);
    for (const auto& e : std::filesystem::directory_iterator(dir_)) std::filesystem::remove(e.path());
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << text;
    Start();
    const Store first = Device();
    EXPECT_EQ(first, Kept(text, game_));
    EXPECT_EQ(first.count("Tutorial") ? first.at("Tutorial") : "", "!-1") << "a played game is left in each";
    ExpectMirrorMatchesDevice("after the restart");
    Stop();
    if (ReadFile(path_) != text) {
      EXPECT_EQ(ReadFile(path_ + ".damaged-1"), text) << "kept as it was before the first rewrite";
    }
    EXPECT_EQ(Read(), first) << "after a second restart";
  }
}

// The tutorial's state alone was lost, and nothing played is left: the
// entries stay, and the game starts at the tutorial.
TEST_F(StoreDamage, WithoutAPlayedGameTheTutorialIsNotTakenAsDone) {
  const std::string text = FilePrefs::Serialise({{"NoMusic", DevicePrefs::Value{true, 1, {}}},
                                                 {"PlayerName", DevicePrefs::Value{false, 0, "Ann"}}});
  std::ofstream(path_, std::ios::binary | std::ios::trunc) << text.substr(0, text.size() - 4);
  Start();
  EXPECT_EQ(Device(), (Store{{"NoMusic", "!1"}, {"PlayerName", "Ann"}}));
  EXPECT_EQ(Platform::Get().prefs->GetInt("Tutorial", 0), 0);
  Stop();
}

// The game itself on a store cut inside its mirror's line: the next start
// keeps the board and the balances, takes the tutorial as done, and the
// board plays on.
class DamagedStoreGame : public GameScenario {
 protected:
  AppOptions OnDisk(bool skipTutorial) {
    AppOptions o = Headless(5, skipTutorial);
    o.memoryStore = false;
    return o;
  }
  void WaitForBoard() {
    auto up = [&] {
      return text::StartsWith(Run("tree GameField/Board/Field/31"), "{") &&
             !nlohmann::json::parse(Run("tree Loading")).value("shown", true);
    };
    for (int i = 0; i < 100 && !up(); ++i) Run("wait 0.1");
    ASSERT_TRUE(up());
    for (int i = 0; i < 50 && Run("get OverrideLocation").empty(); ++i) Run("wait 0.1");
    Run("wait 0.2");
  }
};

TEST_F(DamagedStoreGame, ACutInsideTheMirrorsLineLosesNothingAndTheBoardPlaysOn) {
  Launch(OnDisk(true));
  Run("set chapter00_start 1");
  ASSERT_EQ(Run("set Board 3,4,bag_5,0,50,;"), "ok");
  WaitForBoard();
  ASSERT_EQ(Run("set Gems 321"), "ok");
  Run("wait 1");
  app_.reset();
  Backend::ResetProcessState();

  const std::string path = dir_ + "/" + FilePrefs::kFileName;
  const std::string intact = ReadFile(path);
  const std::size_t mirror = intact.find("\nS PlayerPrefs ");
  ASSERT_NE(mirror, std::string::npos);
  ASSERT_GT(intact.find("\nI Tutorial -1 "), mirror) << "keys sort: a cut in the mirror's line loses the tutorial's";
  const std::string cut = intact.substr(0, mirror + 60);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << cut;

  Launch(OnDisk(false));  // no --skip-tutorial: the store alone decides
  // The chapter's keys sorted after the cut as well: its opening would play
  // again, which a tester skips as before.
  Run("set chapter00_start 1");
  WaitForBoard();
  EXPECT_EQ(Run("get Tutorial"), "-1");
  EXPECT_EQ(Run("get Gems"), "321");
  EXPECT_NE(Run("get Board").find("3,4,bag_5,0,50,"), std::string::npos);
  const std::string energy = Run("get Energy");
  ASSERT_EQ(Run("tap GameField/Board/Field/31"), "ok");  // selects
  ASSERT_EQ(Run("tap GameField/Board/Field/31"), "ok");  // drops
  Run("wait 1");
  EXPECT_EQ(Run("get Energy"), std::to_string(std::stoi(energy) - 1));
  EXPECT_NE(Run("get Board").find("3,4,bag_5,0,49,"), std::string::npos) << Run("get Board");
  app_.reset();
  EXPECT_EQ(ReadFile(path + ".damaged-1"), cut);
}

}  // namespace
}  // namespace mc::testing
