// mergecase-sim as a program: two configurations side by side and the
// report's files, and the exit status for a finished story, a stall and
// what cannot run at all.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/scenarios/child_process.h"
#include "tests/scenarios/scenario_support.h"

namespace mc::testing {
namespace {

namespace fs = std::filesystem;

// What one run of the program left behind. The status stays -1 until the exit status has been
// collected.
struct Ran {
  int status = -1;
  std::string out, err;
};

// Runs the simulator to its end and gathers its results. Standard output is read line by line
// until no line comes, with the line ends put back, and standard error goes to a file in dir, so
// that folder must exist before the call. Calls that share a dir also share that file, which is
// why its text is copied into the result before returning.
Ran Sim(std::vector<std::string> args, const std::string& dir) {
  args.insert(args.begin(), MC_SIM_BIN);
  Ran r;
  ChildProcess p(args, dir + "/stderr.txt");
  while (auto line = p.ReadLine(120000)) r.out += *line + "\n";
  r.status = p.Wait(120000);
  // Read only after the wait, when the program has written all it will write.
  r.err = ReadFile(dir + "/stderr.txt");
  return r;
}

// Asks the interpreter itself by importing the module. The command gives 0 only if python3 is
// there and the import works, and its output is thrown away.
bool HasMatplotlib() { return std::system("/usr/bin/python3 -c 'import matplotlib' >/dev/null 2>&1") == 0; }

TEST(SimProgramTest, TwoConfigurationsPlaySideBySideIntoOneReport) {
  const std::string dir = FreshDir("sim_compare");
  const std::string other = dir + "/candidate.txt";
  // The stream is a temporary that closes at the end of this statement, so the next one can append
  // to a complete file. The added line break keeps the appended text off the last line of the
  // copy.
  std::ofstream(other) << ReadFile(std::string(MC_CONTENT_DIR) + "/config/config.txt") << "\n";
  std::ofstream(other, std::ios::app) << "; the candidate\nCaseReward = 40\n";
  const std::string report = dir + "/report";
  // Two seeds under two configurations make four bots. --compare brings in the second
  // configuration, B, while --set applies to both.
  const Ran r = Sim({"--content", MC_CONTENT_DIR, "--seeds", "2", "--hours", "2", "--report", report, "--compare",
                     other, "--set", "EnergyPrice=30", "--jobs", "2"},
                    dir);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("4 bots: 4 finished the story"), std::string::npos) << r.out;

  const auto summary = nlohmann::json::parse(ReadFile(report + "/summary.json"));
  ASSERT_EQ(summary["bots"].size(), 4u);
  // Collects labels such as "A-1", so the order of the bots in the report does not matter. With
  // four entries in the array, a set of four labels also proves that no bot is listed twice.
  std::set<std::string> names;
  for (const auto& b : summary["bots"]) {
    names.insert(b["config"].get<std::string>() + "-" + std::to_string(b["seed"].get<int>()));
    for (const char* k : {"seed", "config", "finished", "hours", "stall", "levels", "chapters", "orders", "merges",
                          "energy_spent", "gems_earned", "gems_spent", "stars_earned", "waits_hours"})
      EXPECT_TRUE(b.contains(k)) << k;
    // The list above has 14 keys, so the count fails when the report gains one. A new key has to
    // be added to the list and counted here.
    EXPECT_EQ(b.size(), 14u) << "the report's own shape: " << b.dump();
    EXPECT_TRUE(b["finished"].get<bool>());
    EXPECT_TRUE(b["stall"].is_null());
    EXPECT_TRUE(b["levels"].is_array());
    EXPECT_EQ(b["chapters"].size(), 2u);
    // The label made of configuration and seed is also the name of the bot's folder, as in
    // bots/B-2.
    const std::string bot = report + "/bots/" + b["config"].get<std::string>() + "-" + std::to_string(b["seed"].get<int>());
    EXPECT_TRUE(fs::exists(bot + "/timeline.csv"));
    EXPECT_TRUE(fs::exists(bot + "/actions.txt"));
    EXPECT_FALSE(fs::exists(bot + "/stall.txt"));
  }
  EXPECT_EQ(names, (std::set<std::string>{"A-1", "A-2", "B-1", "B-2"}));
  EXPECT_EQ(summary["runs"].size(), 4u);
  EXPECT_GT(summary["runs"][0]["turns"].get<int>(), 0);
  EXPECT_EQ(summary["summary"]["A"]["finished"], 2);
  EXPECT_EQ(summary["summary"]["B"]["finished"], 2);
  EXPECT_EQ(summary["configs"]["B"]["file"], other);
  EXPECT_EQ(summary["configs"]["A"]["set"]["EnergyPrice"], "30");
  // The texts played: the override before the developer section, in both.
  for (const char* c : {"A", "B"}) {
    const std::string played = ReadFile(report + "/configs/" + c + ".txt");
    ASSERT_NE(played.find("EnergyPrice=30"), std::string::npos) << c;
    // In a text without a developer section the second find gives npos, the largest position, and
    // the comparison still holds.
    EXPECT_LT(played.find("EnergyPrice=30"), played.find("#developer")) << c;
  }
  EXPECT_NE(ReadFile(report + "/configs/B.txt").find("CaseReward = 40"), std::string::npos);

  const std::string index = ReadFile(report + "/index.html");
  EXPECT_NE(index.find("bots/B-2/timeline.csv"), std::string::npos);
  // Skipping leaves the test at this point, so the checks above have run either way and just those
  // on the pictures are passed over.
  if (!HasMatplotlib()) GTEST_SKIP() << "no python3-matplotlib: the plots are not drawn";
  for (const char* p : {"levels", "chapters", "energy", "gems"}) {
    const std::string png = report + "/plots/" + p + ".png";
    ASSERT_TRUE(fs::exists(png)) << png;
    // A PNG file begins with one byte that is not text, followed by these three letters, hence the
    // start at 1.
    EXPECT_EQ(ReadFile(png).substr(1, 3), "PNG");
    EXPECT_NE(index.find(std::string("plots/") + p + ".png"), std::string::npos) << p;
  }
  // A failed ASSERT returns before this line and leaves the report on disk to be looked at.
  fs::remove_all(dir);
}

TEST(SimProgramTest, TheExitStatusSaysWhetherEveryBotFinished) {
  const std::string dir = FreshDir("sim_status");
  // A story that cannot be played to its end in half an hour: 1.
  const Ran stalled = Sim({"--seeds", "1", "--hours", "0.5", "--report", dir + "/r1", "--set", "bag_5_container=xp_1"}, dir);
  EXPECT_EQ(stalled.status, 1) << stalled.out << stalled.err;
  const auto summary = nlohmann::json::parse(ReadFile(dir + "/r1/summary.json"));
  // A run that stalls still writes its summary. Here stall holds the reason as text, where a
  // finished bot has null, and the bot's folder gains a stall.txt.
  EXPECT_FALSE(summary["bots"][0]["finished"].get<bool>());
  EXPECT_NE(summary["bots"][0]["stall"].get<std::string>().find("out of hours"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir + "/r1/bots/A-1/stall.txt"));

  // Bad arguments and content that cannot load: 2, with the reason.
  const Ran bad = Sim({"--seeds", "1", "--report", dir + "/r2"}, dir);
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("--seeds, --hours and --report are needed"), std::string::npos) << bad.err;
  const Ran missing = Sim({"--content", dir + "/nothing", "--seeds", "1", "--hours", "1", "--report", dir + "/r3"}, dir);
  // These arguments parse well, so the refusal comes from looking for the folder, and the message
  // must name the path that was given.
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("no content folder at " + dir + "/nothing"), std::string::npos) << missing.err;
  // A content folder whose catalogue is broken: the game says where.
  const std::string broken = dir + "/broken";
  // Builds a content folder that differs from the real one in its catalogue alone: every other
  // entry is a link, and the catalogue gets two good files and a broken one.
  fs::create_directories(broken + "/catalogue");
  for (const auto& e : fs::directory_iterator(MC_CONTENT_DIR))
    if (e.path().filename() != "catalogue") fs::create_directory_symlink(e.path(), broken + "/" + e.path().filename().string());
  for (const char* f : {"boards.json", "characters.json"})
    fs::copy_file(std::string(MC_CONTENT_DIR) + "/catalogue/" + f, broken + "/catalogue/" + f);
  // The array and the object are never closed, so no JSON parser can accept the file.
  std::ofstream(broken + "/catalogue/chains.json") << "{\"chains\": [";
  const Ran cannot = Sim({"--content", broken, "--seeds", "1", "--hours", "1", "--report", dir + "/r4"}, dir);
  EXPECT_EQ(cannot.status, 2) << cannot.out << cannot.err;
  EXPECT_NE(cannot.err.find("chains.json"), std::string::npos) << cannot.err;
  // remove_all deletes the links themselves and does not follow them, so the real content stays.
  fs::remove_all(dir);
}

}  // namespace
}  // namespace mc::testing
