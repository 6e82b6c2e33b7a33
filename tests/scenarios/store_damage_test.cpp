// The store file damaged on disk, one kind of line at a time, and cut at
// every line boundary, then the game starts again on it: the device store
// and its mirror give each other back what the other lost, the wipe rule
// never takes a finished game for a new one while either side remembers
// it, and the mirror the next upload would send holds every key.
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

TEST_F(StoreDamage, AFileCutAtAnyLineKeepsWhatEitherSideStillHolds) {
  PlayedGame();
  const auto lines = Lines();
  std::string kept;
  for (std::size_t n = 0; n <= lines.size(); ++n) {
    SCOPED_TRACE("the first " + std::to_string(n) + " lines");
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << kept;
    Store onDisk;  // the keys whose lines survived
    for (std::size_t i = 1; i < n; ++i) {
      const std::string k = KeyOf(lines[i]);
      if (k != "PlayerPrefs") onDisk[k] = game_.count(k) ? game_.at(k) : "";
    }
    bool mirrorKept = false;
    for (std::size_t i = 1; i < n; ++i) mirrorKept |= KeyOf(lines[i]) == "PlayerPrefs";
    Store expected;
    if (mirrorKept) {
      expected = game_;  // the mirror gives back every key it held
      for (const char* own : {"LastLoadedConfig", "Odd"})
        if (!onDisk.count(own)) expected.erase(own);
    } else if (onDisk.count("Tutorial") && onDisk.at("Tutorial") == "!-1") {
      expected = onDisk;
    }
    // Otherwise nothing shows that the tutorial was finished: the wipe rule
    // starts a new game (the cloud copy, more advanced, is never overwritten).
    Start();
    EXPECT_EQ(Device(), expected);
    ExpectMirrorMatchesDevice("after the restart");
    Stop();
    if (n < lines.size()) kept += lines[n];
  }
}

}  // namespace
}  // namespace mc::testing
