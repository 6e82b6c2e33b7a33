// One bot through the sample story, as CI plays it: a fresh data folder,
// the story to its end with no stall, the same run again for the same
// seed, and its action log played again by the game itself to the same
// store. And a game that cannot be finished: the bot stops and says why.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/mergecase/app.h"
#include "app/sim/bot_run.h"
#include "app/sim/sim_options.h"
#include "engine/core/date_time.h"
#include "engine/core/text_util.h"
#include "engine/device/replay_format.h"
#include "game/services/backend.h"
#include "tests/scenarios/child_process.h"
#include "tests/scenarios/scenario_support.h"

namespace mc::testing {
namespace {

namespace fs = std::filesystem;

std::string Content() { return MC_CONTENT_DIR; }

sim::BotRunOptions Options(const std::string& dir, std::uint64_t seed, const std::string& config) {
  sim::BotRunOptions o;
  o.contentDir = Content();
  o.configFile = config;
  o.configName = "A";
  o.seed = seed;
  o.clock = sim::DefaultStart();
  o.hours = 24;
  o.dataDir = dir + "/data";
  o.outDir = dir + "/out";
  return o;
}

// The commands of an action log, without its comments.
std::vector<std::string> Commands(const std::string& file) {
  std::vector<std::string> out;
  std::istringstream in(ReadFile(file));
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') out.push_back(line);
  return out;
}

TEST(BotTest, OneBotPlaysTheSampleStoryToItsEndAndItsLogPlaysTheSameGameAgain) {
  const std::string dir = FreshDir("bot_story");
  sim::BotRunOptions o = Options(dir, 1, Content() + "/config/config.txt");
  o.keepData = true;
  const sim::BotResult r = sim::RunBot(o);
  ASSERT_TRUE(r.error.empty()) << r.error;
  EXPECT_TRUE(r.finished) << r.stall.value_or("") << "\n" << ReadFile(o.outDir + "/stall.txt");
  EXPECT_FALSE(r.stall.has_value());
  // Both chapters ended, in order, within the hours played.
  ASSERT_EQ(r.chapters.size(), 2u);
  EXPECT_LE(r.chapters[0], r.chapters[1]);
  EXPECT_LE(r.chapters[1], r.hours + 1e-9);
  // The tutorial's level-up at least; every order paid something.
  EXPECT_GE(r.levels.size(), 1u);
  EXPECT_GE(r.orders, 1);
  EXPECT_GE(r.starsEarned, r.steps);
  EXPECT_GT(r.merges, 3);
  EXPECT_GT(r.energySpent, 0);

  auto result = nlohmann::json::parse(ReadFile(o.outDir + "/result.json"));
  for (const char* k : {"seed", "config", "finished", "hours", "stall", "levels", "chapters", "orders", "merges",
                        "energy_spent", "gems_earned", "gems_spent", "stars_earned", "waits_hours"})
    EXPECT_TRUE(result.contains(k)) << k;
  std::istringstream timeline(ReadFile(o.outDir + "/timeline.csv"));
  std::string header, row, last;
  std::getline(timeline, header);
  EXPECT_EQ(header, "hours,level,exp,energy,gems,stars,chapter,orders,merges,drops,story_steps,waiting");
  int rows = 0;
  while (std::getline(timeline, row)) last = row, ++rows;
  EXPECT_GT(rows, 10);
  EXPECT_EQ(text::Split(last, ',').at(6), "2") << "the last row is past the last chapter: " << last;

  // The same seed plays the same game.
  const std::string twin = FreshDir("bot_story_twin");
  const sim::BotResult again = sim::RunBot(Options(twin, 1, o.configFile));
  EXPECT_EQ(Commands(twin + "/out/actions.txt"), Commands(o.outDir + "/actions.txt"));
  EXPECT_EQ(again.hours, r.hours);

  // The game plays the log again, from a fresh folder, to the same store.
  const std::string replay = FreshDir("bot_story_replay");
  ChildProcess game({MC_GAME_BIN, "--headless", "--content", Content(), "--config", o.configFile, "--seed", "1",
                     "--clock", std::to_string(o.clock), "--data-dir", replay, "--script", o.outDir + "/actions.txt"},
                    replay + "/stderr.txt");
  EXPECT_EQ(game.Wait(120000), 0);
  EXPECT_EQ(ReadFile(replay + "/prefs.dat"), ReadFile(o.dataDir + "/prefs.dat"));
  fs::remove_all(dir);
  fs::remove_all(twin);
  fs::remove_all(replay);
}

TEST(BotTest, AGameThatCannotBeFinishedStopsTheBotWithTheReasonTheScreenAndTheLog) {
  // The bag drops nothing a new player can have: the tutorial's first step
  // can never be done.
  const std::string dir = FreshDir("bot_stall");
  const std::string config = dir + "/config.txt";
  std::ofstream(config) << sim::WithOverrides(ReadFile(Content() + "/config/config.txt"), {{"bag_5_container", "xp_1"}});
  sim::BotRunOptions o = Options(dir, 2, config);
  o.stallHours = 1;
  const sim::BotResult r = sim::RunBot(o);
  ASSERT_TRUE(r.stall.has_value());
  EXPECT_FALSE(r.finished);
  EXPECT_NE(r.stall->find("no progress for 1.0"), std::string::npos) << *r.stall;
  EXPECT_NE(r.stall->find("the tutorial"), std::string::npos) << *r.stall;
  EXPECT_GE(r.hours, 1.0);
  EXPECT_LT(r.hours, 1.2);
  const std::string report = ReadFile(o.outDir + "/stall.txt");
  for (const char* part : {"Stall: no progress", "Game time: 1.", "On screen:", "Tutorial: Tap the bag twice",
                           "Board:", "bag_5", "Customers:", "The bot's last actions:", "--script actions.txt"})
    EXPECT_NE(report.find(part), std::string::npos) << part << "\n" << report;
  EXPECT_GT(fs::file_size(o.outDir + "/screen.png"), 1000u);
  EXPECT_FALSE(Commands(o.outDir + "/actions.txt").empty());
  // The session's own replay, whole, beside the report.
  EXPECT_NE(report.find("mergecase --replay session.mcreplay"), std::string::npos) << report;
  replay::Replay session;
  std::string error;
  EXPECT_EQ(replay::Read(ReadFile(o.outDir + "/session.mcreplay"), session, error), replay::ReadStatus::Whole) << error;
  EXPECT_EQ(session.header.seed, 2u);
  fs::remove_all(dir);
}

TEST(BotTest, AStarEarnedBehindTheNextChaptersOpeningWaitsForTheOpeningToEnd) {
  // A bot's log that once left the story stuck for good (see the file's
  // head), played in process from a fresh folder.
  const std::string dir = FreshDir("bot_star_during_opening");
  Backend::ResetProcessState();
  AppOptions o;
  o.headless = true;
  o.dataDir = dir;
  o.seed = 23;
  o.clock = DateTime::FromBinary(sim::DefaultStart());
  o.memoryStore = true;
  {
    App app(o);
    ASSERT_TRUE(app.Init());
    std::string last;
    for (const std::string& c : Commands(std::string(MC_SOURCE_DIR) + "/tests/sim/star_during_opening.txt"))
      if (c != "quit") last = app.automation().Run(c).value_or("");
    EXPECT_EQ(last, "1") << "chapter 2's opening never ended";
    EXPECT_EQ(Backend::GetInt("CurrentChapter", 0), 1);
  }
  Backend::ResetProcessState();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace mc::testing
