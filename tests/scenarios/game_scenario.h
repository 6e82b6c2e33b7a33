// A fixture for tests that play the whole game in process through the
// automation commands: a fresh data folder per test, and the state the
// services keep for the process reset before and after each test.
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/mergecase/app.h"
#include "engine/core/date_time.h"
#include "engine/core/log.h"
#include "game/services/backend.h"
#include "tests/scenarios/scenario_support.h"

namespace mc::testing {

// A moment by the device clock's calendar (local time), for `--clock`.
inline DateTime On(int y, int mo, int d, int h, int mi = 0, int s = 0) {
  return DateTime::FromCivil(y, mo, d, h, mi, s, DateTimeKind::Local);
}

class GameScenario : public ::testing::Test {
 protected:
  // `folderPrefix` keeps apart the folders of suites whose tests share names.
  explicit GameScenario(std::string folderPrefix = "") : prefix_(std::move(folderPrefix)) {}

  void SetUp() override {
    Log::SetEcho(false);
    ResetProcess();
    dir_ = FreshDir(prefix_ + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override {
    app_.reset();
    ResetProcess();
    std::filesystem::remove_all(dir_);
  }
  // What the services keep between two games of one process.
  virtual void ResetProcess() { Backend::ResetProcessState(); }

  void WriteDeviceId(const std::string& id) { std::ofstream(dir_ + "/device_id") << id; }
  // The morning the tests play on, by the device clock.
  static DateTime Morning() { return On(2026, 12, 23, 9); }
  // A headless game on the test's folder: deterministic, straight to the
  // board unless the tutorial is wanted.
  AppOptions Headless(std::uint64_t seed, bool skipTutorial = true) const {
    AppOptions o;
    o.headless = true;
    o.dataDir = dir_;
    o.seed = seed;
    o.skipTutorial = skipTutorial;
    o.clock = Morning();
    return o;
  }
  void Launch(const AppOptions& o) {
    app_ = std::make_unique<App>(o);
    ASSERT_TRUE(app_->Init());
  }

  std::string Run(const std::string& cmd) { return app_->automation().Run(cmd).value_or("<skipped>"); }
  // The `tree` answer for `path`; null when it is no object of the scenes.
  nlohmann::json Tree(const std::string& path) {
    auto j = nlohmann::json::parse(Run("tree " + path), nullptr, false);
    return j.is_discarded() ? nlohmann::json() : j;
  }
  bool Shown(const std::string& path) {
    auto j = Tree(path);
    return j.is_object() && j.value("shown", false);
  }
  std::string TextAt(const std::string& path) {
    auto j = Tree(path);
    return j.is_object() && j["text"].is_string() ? j["text"].get<std::string>() : "";
  }

  std::string dir_;
  std::unique_ptr<App> app_;

 private:
  std::string prefix_;
};

}  // namespace mc::testing
