// mergecase-sim's command line and the configuration texts it plays.
#include <vector>

#include <gtest/gtest.h>

#include "app/sim/sim_options.h"
#include "engine/core/date_time.h"
#include "game/services/backend.h"

namespace mc::sim {
namespace {

// Turns a list of arguments into the argc and argv that ParseSimOptions takes, with the program
// name in slot 0. The list is taken by value, so the pointers lead into this function's own
// writable strings, which live until the call returns.
std::optional<SimOptions> Parse(std::vector<std::string> args, std::string& error) {
  // The name goes in before the pointers are collected, because an insertion can move the strings
  // and leave earlier pointers dangling.
  args.insert(args.begin(), "mergecase-sim");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return ParseSimOptions(static_cast<int>(argv.size()), argv.data(), error);
}

TEST(SimOptionsTest, TheCommandLineNamesTheRuns) {
  std::string error;
  auto o = Parse({"--content", "some/content/", "--seeds", "20", "--hours", "48", "--report", "out", "--set",
                  "EnergyPrice=30", "--set", "ChestPrice=10", "--jobs", "3", "--start", "2026-12-25T18:30"},
                 error);
  ASSERT_TRUE(o) << error;
  // The slash at the end of the argument is dropped, so paths can be built as the folder plus "/"
  // and a name.
  EXPECT_EQ(o->contentDir, "some/content");
  EXPECT_EQ(o->seeds, 20);
  EXPECT_EQ(o->hours, 48);
  EXPECT_EQ(o->reportDir, "out");
  // A repeated --set adds to the list rather than replacing it, and the pairs keep the order of
  // the command line.
  EXPECT_EQ(o->sets, (std::vector<std::pair<std::string, std::string>>{{"EnergyPrice", "30"}, {"ChestPrice", "10"}}));
  EXPECT_EQ(o->jobs, 3);
  EXPECT_EQ(o->clock, DateTime::FromCivil(2026, 12, 25, 18, 30, 0, DateTimeKind::Utc).ToBinary());
  // Without --start every run begins on the same Monday morning; one job a core.
  o = Parse({"--seeds", "1", "--hours", "1", "--report", "r"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->clock, DefaultStart());
  EXPECT_EQ(DateTime::FromBinary(o->clock)->DayOfWeek(), 1);
  // The default depends on the machine, so only its lower limit can be checked.
  EXPECT_GE(o->jobs, 1);
  EXPECT_EQ(o->contentDir, MC_CONTENT_DIR);
}

// Each row is a whole command line with the exact message it must give. The texts are compared in
// full, so rewording a message means changing its row too.
TEST(SimOptionsTest, ABadArgumentSaysWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // This line parses by itself, so a row made by with() fails through its extra arguments alone.
  // They go at the end: "--seeds 2 ... --seeds 0" must be refused although the first value is
  // good, and a final "--report" has nothing after it to take as its value.
  const std::vector<std::string> base = {"--seeds", "2", "--hours", "5", "--report", "r"};
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> a = base;
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
  };
  // Some rows pass a careless check: nan compares false with both limits, so a test for "too low
  // or too high" would let it through, and 2026-02-30 has the right shape but is no day of the
  // calendar.
  const std::vector<Case> cases = {
      {{"--hours", "5", "--report", "r"}, "--seeds, --hours and --report are needed"},
      {{"--seeds", "2", "--hours", "5"}, "--seeds, --hours and --report are needed"},
      {with({"--seeds", "0"}), "--seeds takes a whole number from 1 to 100000"},
      {with({"--seeds", "x"}), "--seeds takes a whole number from 1 to 100000"},
      {with({"--hours", "-1"}), "--hours takes game hours above 0 and at most 8760"},
      {with({"--hours", "nan"}), "--hours takes game hours above 0 and at most 8760"},
      {with({"--jobs", "0"}), "--jobs takes a whole number from 1 to 1024"},
      {with({"--set", "EnergyPrice"}), "--set needs KEY=VALUE: EnergyPrice"},
      {with({"--set", "=3"}), "--set needs KEY=VALUE"},
      {with({"--set", "a;b=3"}), "--set: a configuration key holds no '=', ';', ':', '#', space or line break: a;b"},
      {with({"--set", "1.4:EnergyPrice=3"}),
       "--set: a configuration key holds no '=', ';', ':', '#', space or line break: 1.4:EnergyPrice"},
      {with({"--set", "EnergyPrice=3=4"}), "--set: a configuration value holds no '=', ':', '#' or line break: 3=4"},
      {with({"--set", "EnergyPrice=3#"}), "--set: a configuration value holds no '=', ':', '#' or line break: 3#"},
      {with({"--set", "Name=a b"}), "--set: the configuration reader drops spaces, so a value cannot hold one: a b"},
      {with({"--compare", "/no/such/config.txt"}), "--compare needs a configuration file: /no/such/config.txt"},
      {with({"--start", "2026-02-30T10:00"}), "--start takes a date and time as YYYY-MM-DDTHH:MM (UTC)"},
      {with({"--start", "2026-02-03"}), "--start takes a date and time as YYYY-MM-DDTHH:MM (UTC)"},
      {with({"--start", "2026-02-03T25:00"}), "--start takes a date and time as YYYY-MM-DDTHH:MM (UTC)"},
      {with({"--frobnicate"}), "unknown option --frobnicate"},
      {with({"--report"}), "--report needs a value"},
  };
  for (const Case& c : cases) {
    // A fresh text for each row, so that a message left by the row before cannot satisfy this one.
    std::string error;
    EXPECT_FALSE(Parse(c.args, error));
    EXPECT_EQ(error, c.error);
  }
  // Help also returns no options, and only the empty error tells it from a bad argument. Starting
  // from "x" proves that the parser clears the text itself.
  std::string error = "x";
  EXPECT_FALSE(Parse({"--help"}, error));
  EXPECT_EQ(error, "");
}

TEST(SimOptionsTest, OverridesGoBeforeTheDeveloperSectionAndWin) {
  const std::string base = "; prices\nEnergyPrice = 25\nChestPrice=25\n#developer\nFirstAd = 0\n";
  const std::string text = WithOverrides(base, {{"EnergyPrice", "40"}, {"BubbleAd", "60"}});
  // Read as the game reads it, for a player without developer mode.
  auto config = Backend::GetConfigFromString(text);
  // EnergyPrice now stands in the text twice, 25 from the base and 40 from the override, and the
  // reader must come out with 40. BubbleAd is new to the text, and ChestPrice keeps its 25.
  EXPECT_EQ(config.Get("EnergyPrice"), "40");
  EXPECT_EQ(config.Get("BubbleAd"), "60");
  EXPECT_EQ(config.Get("ChestPrice"), "25");
  // This reader leaves out what follows #developer, so an override written after that line would
  // be lost as FirstAd is.
  EXPECT_FALSE(config.Has("FirstAd"));
  EXPECT_NE(text.find("#developer\nFirstAd = 0\n"), std::string::npos) << "the developer section stays as it was";
  // A text without a developer section, or one that does not end its last line.
  EXPECT_EQ(Backend::GetConfigFromString(WithOverrides("A=1", {{"A", "2"}})).Get("A"), "2");
  EXPECT_EQ(WithOverrides(base, {}), base);
}

}  // namespace
}  // namespace mc::sim
