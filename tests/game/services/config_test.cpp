// The configuration text, the values read from it, its download and the AB tests.
#include "engine/core/random.h"
#include "services_test_support.h"
#include "tests/game/link_stand_ins.h"

namespace mc::test {
namespace {

using Config = ServicesTest;

// One row of the grammar table. The text may hold several lines, and the key is the name as it
// stands after the reader has removed spaces.
struct LineCase {
  std::string text;
  std::string key;
  std::optional<std::string> value;  // none: the key is absent
};

// Each row is parsed on its own, so rows share nothing but the two groups stored here. "Key = a b"
// loses its spaces and gives "ab", and "Key=x=y" ends its value at the second "=".
TEST_F(Config, ReaderLineGrammar) {
  // The headless device reports version 1.4.
  prefs->SetString("Test", "B");
  prefs->SetInt("IntGroup", 1);
  // "Key=12:30" keeps its colon, but "1.4:Key=12:30" gives "12": once a selector matches, the
  // value ends at the next colon. For a repeated key the last line wins. A "#" anywhere in a line
  // ends the reading there, so "Key=x#y" is not stored while "A=1" before it stays.
  const LineCase cases[] = {
      {"Key = a b", "Key", "ab"},
      {"Key=x=y", "Key", "x"},
      {"Key=12:30", "Key", "12:30"},
      {"1.4:Key=12:30", "Key", "12"},
      {"1.4.12:Key=7", "Key", "7"},
      {"1.3:Key=7", "Key", std::nullopt},
      {"1.3:Key=7", "1.3:Key", "7"},  // an unmatched selector stays part of the key
      {"Test,B:Key=20", "Key", "20"},
      {"Test,A:Key=20", "Key", std::nullopt},
      {"Other,B:Key=20", "Key", std::nullopt},
      {"IntGroup,1:Key=5", "Key", std::nullopt},  // an integer never equals a group text
      {"Test,B,C:Key=20", "Key", std::nullopt},
      {";note=x", ";note", std::nullopt},
      {"Key;x=1", "Key;x", std::nullopt},
      {"NoEquals", "NoEquals", std::nullopt},
      {"Key=", "Key", std::nullopt},
      {"=Key=v", "Key", "v"},
      {"Key=a\r", "Key", "a"},
      {"Key=1\nKey=2", "Key", "2"},
      {"\n\n\nKey=1\n\n", "Key", "1"},
      {"A=1\n#dev\nKey=2", "Key", std::nullopt},
      {"A=1\nKey=x#y\nB=2", "Key", std::nullopt},
      {"A=1\nKey=x#y\nB=2", "A", "1"},
      {"A=1\n1.4:#\nKey=2", "Key", std::nullopt},  // the selected line is tested for "#"
  };
  for (const auto& c : cases) {
    OrderedMap m = Backend::GetConfigFromString(c.text);
    const std::string* v = m.Find(c.key);
    if (c.value) {
      // Stops the test on a missing key, because the next check dereferences the pointer.
      ASSERT_TRUE(v) << c.text;
      EXPECT_EQ(*v, *c.value) << c.text;
    } else {
      // The message dereferences v, which is fine because it is built on failure alone, when v is
      // not null.
      EXPECT_FALSE(v) << c.text << " gave " << *v;
    }
  }
}

// One text read for three players. Group A skips the 1.3 and B lines and keeps 30. Group B takes
// the later 20. Both stop at "#dev", which a developer reads past to reach FirstAd.
TEST_F(Config, ExampleTextPerPlayer) {
  const std::string text =
      "EnergyPrice = 30\n1.3:EnergyPrice=40\nTest,B:EnergyPrice=20\n;note=x\n#dev\nFirstAd=1\n";
  struct Case { const char* group; int developer; std::string energy; bool firstAd; };
  const Case cases[] = {{"A", 0, "30", false}, {"B", 0, "20", false}, {"A", 1, "30", true}};
  for (const auto& c : cases) {
    prefs->SetString("Test", c.group);
    prefs->SetInt("DeveloperMode", c.developer);
    // Ties the log check to this case. A developer case placed earlier in the table would
    // otherwise leave its message for the next one.
    Log::ClearCaptured();
    OrderedMap m = Backend::GetConfigFromString(text);
    EXPECT_EQ(m.Get("EnergyPrice"), c.energy) << c.group;
    EXPECT_EQ(m.Has("FirstAd"), c.firstAd);
    EXPECT_EQ(m.Has("#dev"), false);
    EXPECT_EQ(Log::Contains("Loading developer settings"), c.developer == 1);
  }
}

// The getters are static and must give the default in three states: no service object, a service
// without a configuration, and a configuration without a usable value.
TEST_F(Config, RemoteGettersAndDefaults) {
  EXPECT_EQ(Backend::RemoteGetInt("X", 3), 3);  // no service object
  EXPECT_TRUE(Backend::RemoteGetBool("X", true));
  Backend* b = MakeBackend();
  EXPECT_EQ(Backend::RemoteGetString("X", "d"), "d");  // no configuration yet
  b->remoteConfig = Backend::GetConfigFromString(
      "Int=42\nBad=4x\nBig=99999999999\nEmpty=\nT1=isTrue\nT2=TRUE\nT3=untrue\nF1=1\nF2=yes\n"
      "F3=false\nS=hello\n");
  EXPECT_EQ(Backend::RemoteGetInt("Int", 0), 42);
  // "4x" is not read as 4, because trailing characters make the whole number invalid.
  EXPECT_EQ(Backend::RemoteGetInt("Bad", 5), 5);
  // The number does not fit a 32-bit int, and the result is the default, not a clamped value.
  EXPECT_EQ(Backend::RemoteGetInt("Big", 5), 5);
  EXPECT_EQ(Backend::RemoteGetInt("Missing", -2), -2);
  EXPECT_EQ(Backend::RemoteGetString("S", ""), "hello");
  EXPECT_EQ(Backend::RemoteGetString("Empty", "dflt"), "dflt");
  struct BoolCase { const char* key; bool def; bool want; };
  // A present value is true when it contains "true" in any letter case, so even "untrue" counts,
  // while "1" and "yes" are false. For present keys the default is the opposite of the wanted
  // result, so falling back to it would fail the test.
  const BoolCase bools[] = {{"T1", false, true}, {"T2", false, true}, {"T3", false, true},
                            {"F1", true, false}, {"F2", true, false}, {"F3", true, false},
                            {"Missing", true, true}, {"Missing", false, false}};
  for (const auto& c : bools) EXPECT_EQ(Backend::RemoteGetBool(c.key, c.def), c.want) << c.key;
}

// ReloadConfigFromPlayerPrefs is called directly, so the cached text is applied without a frame or
// a download.
TEST_F(Config, AppliedConfigurationSetsStaticsAndReinitsBoard) {
  Backend* b = MakeBackend();
  int reinits = 0;
  BoardStandIn board;
  // Shows that a reload rebuilds the tiles once, not once per key, although the text has three.
  board.reinitTiles = [&] { ++reinits; };
  prefs->SetString("LastLoadedConfig", "EnergyPrice=30\nDisableGeneratorSell=false\nBubbleAd=x\n");
  b->ReloadConfigFromPlayerPrefs();
  EXPECT_EQ(Backend::EnergyPrice, 30);
  EXPECT_FALSE(Backend::DisableGeneratorSell);
  EXPECT_EQ(Backend::BubbleAd, 120);  // unparsable: the static keeps its value
  EXPECT_EQ(reinits, 1);
  // A later configuration without the key leaves the static where it was.
  prefs->SetString("LastLoadedConfig", "FirstAd=2\n");
  b->ReloadConfigFromPlayerPrefs();
  EXPECT_EQ(Backend::EnergyPrice, 30);
  EXPECT_EQ(Backend::FirstAd, 2);
  EXPECT_FALSE(b->remoteConfig->Has("EnergyPrice"));  // replaced whole, never merged
  // The fixture calls this before and after each test, because the statics would otherwise carry
  // 30 and 2 into the next one.
  Backend::ResetProcessState();
  EXPECT_EQ(Backend::EnergyPrice, 25);
  EXPECT_TRUE(Backend::DisableGeneratorSell);
}

TEST_F(Config, ReloadWithoutCacheDoesNothing) {
  Backend* b = MakeBackend();
  b->ReloadConfigFromPlayerPrefs();
  // With no cached text the optional stays unset and does not become an empty map.
  EXPECT_FALSE(b->remoteConfig.has_value());
}

TEST_F(Config, DownloadReplacesCacheAndAppliesAtOnce) {
  // Must come before the service starts, or the start would not keep the cached text stored below.
  TutorialDone();
  prefs->SetString("LastLoadedConfig", "EnergyPrice=30\n");
  server.config = "EnergyPrice=40\n";
  Backend* b = MakeBackend();
  engine->Step(0.001);  // the cached configuration is in force from the first frame
  EXPECT_EQ(Backend::EnergyPrice, 30);
  // The reply comes in through the web pump that runs with the engine's frames, so the new text
  // cannot replace the old one until some have passed.
  Frames(3);
  EXPECT_TRUE(Log::Contains("Remote config loaded."));
  EXPECT_EQ(Backend::EnergyPrice, 40);
  EXPECT_EQ(prefs->GetString("LastLoadedConfig", ""), "EnergyPrice=40\n");
  EXPECT_EQ(b->remoteConfig->Get("EnergyPrice"), "40");
  // The cached text belongs to the device store and must stay out of the service's own copy of the
  // preferences. A missing copy passes too.
  EXPECT_FALSE(Backend::playerPrefs && Backend::playerPrefs->Has("LastLoadedConfig"));
}

TEST_F(Config, ReplyWithoutEntriesKeepsCache) {
  TutorialDone();
  prefs->SetString("LastLoadedConfig", "EnergyPrice=30\n");
  // The status is still 200, so the content alone rejects this reply: without an "=" it yields no
  // entries.
  server.config = "<html>error page</html>";
  MakeBackend();
  Frames(3);
  EXPECT_TRUE(Log::Contains("No config file"));
  EXPECT_EQ(prefs->GetString("LastLoadedConfig", ""), "EnergyPrice=30\n");
  EXPECT_EQ(Backend::EnergyPrice, 30);
}

TEST_F(Config, NetworkErrorsGiveUpAfterThreeAttempts) {
  TutorialDone();
  server.configDown = true;
  MakeBackend();
  // Leaves frames to spare after the third attempt, so a fourth request would show in the count.
  Frames(20);
  EXPECT_EQ(server.configRequests, 3);
  EXPECT_EQ(Backend::EnergyPrice, 25);
}

// An error status is a failed attempt: its body is never cached or applied.
TEST_F(Config, HttpErrorStatusIsAFailedAttempt) {
  TutorialDone();
  for (int status : {404, 500, 503}) {
    prefs->SetString("LastLoadedConfig", "EnergyPrice=30\n");
    server.configStatus = status;
    server.configRequests = 0;
    Log::ClearCaptured();
    // The fake server's error body, "Internal error=1", would parse as a configuration with the
    // key "Internalerror". The checks below would therefore notice if it were cached or applied.
    Backend* b = MakeBackend();
    Frames(20);
    EXPECT_EQ(server.configRequests, 3) << status;
    EXPECT_EQ(prefs->GetString("LastLoadedConfig", ""), "EnergyPrice=30\n") << status;
    EXPECT_FALSE(b->remoteConfig->Has("Internalerror"));
    EXPECT_FALSE(Log::Contains("Remote config loaded."));
    // The service must go before the next round creates another, since both would send requests to
    // the same counter.
    GameObject::DestroyImmediate(b->gameObject());
  }
}

TEST_F(Config, AbTestsDrawOnceAndKeepExistingGroups) {
  TutorialDone();
  prefs->SetString("Kept", "Z");  // whatever it holds, it stays
  // The list has an empty name between two commas, which must not disturb the names around it. The
  // two Price lines give each group its own number, so the value shows which line was read.
  server.config = "ABTests=Price,Kept,,Layout\nPrice,A:EnergyPrice=11\nPrice,B:EnergyPrice=22\n";
  Random::Seed(7);
  MakeBackend();
  Frames(3);
  const std::string group = prefs->GetString("Price", "");
  // Needed before the next check, which takes anything other than "A" to be group B.
  ASSERT_TRUE(group == "A" || group == "B");
  EXPECT_EQ(Backend::EnergyPrice, group == "A" ? 11 : 22);  // applied at once
  EXPECT_EQ(prefs->GetString("Kept", ""), "Z");
  EXPECT_TRUE(Log::Contains("Existing AB test: Kept, player group: Z"));
  EXPECT_TRUE(Log::Contains("Starting AB test: Price, player group: " + group));
  EXPECT_TRUE(Backend::playerPrefs->Has("Layout"));  // mirrored, so it travels with the copy
}

TEST_F(Config, AbGroupsSplitRoughlyEvenly) {
  TutorialDone();
  Backend* b = MakeBackend();
  b->remoteConfig = Backend::GetConfigFromString("ABTests=T");
  Random::Seed(11);
  int a = 0;
  for (int i = 0; i < 400; ++i) {
    // An existing group is kept, so without this the first draw would be repeated 400 times.
    prefs->DeleteKey("T");
    b->StartABTests();
    a += prefs->GetString("T", "") == "A";
  }
  // A fair draw gives about 200 with a standard deviation of 10, so the limits lie five deviations
  // away. The fixed seed makes the count repeatable.
  EXPECT_GT(a, 150);
  EXPECT_LT(a, 250);
}

}  // namespace
}  // namespace mc::test

namespace mc::test {
namespace {

// The built-in configuration reads cleanly and agrees with the class defaults.
TEST_F(Config, BuiltInConfigurationMatchesDefaults) {
  const std::string path = std::string(MC_CONTENT_DIR) + "/config/config.txt";
  // Binary mode passes the bytes to the reader unchanged, line endings included.
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_TRUE(f) << path;
  std::string text;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  std::fclose(f);
  OrderedMap m = Backend::GetConfigFromString(text);
  EXPECT_GT(m.size(), 50u);
  EXPECT_FALSE(m.Has("ABTests"));  // given empty
  EXPECT_EQ(m.Get("FirstAd"), "24");  // the developer line is not read
  EXPECT_EQ(m.Get("gentools_2_timer"), "20");
  for (const auto& [key, value] : m) {
    EXPECT_EQ(key.find(';'), std::string::npos) << key;
    EXPECT_FALSE(value.empty()) << key;
  }
  TutorialDone();
  prefs->SetString("LastLoadedConfig", text);
  Backend* b = MakeBackend();
  // Read before the reload, while the statics still hold the class defaults restored by SetUp.
  // Taken later, they would be compared with themselves.
  const int energy = Backend::EnergyPrice, bubble = Backend::BubbleAdLvl;
  const bool sell = Backend::DisableGeneratorSell, ad = Backend::ShowAdWhenEndRenovation;
  b->ReloadConfigFromPlayerPrefs();
  EXPECT_EQ(Backend::EnergyPrice, energy);
  EXPECT_EQ(Backend::BubbleAdLvl, bubble);
  EXPECT_EQ(Backend::DisableGeneratorSell, sell);
  EXPECT_EQ(Backend::ShowAdWhenEndRenovation, ad);
  prefs->SetInt("DeveloperMode", 1);
  // A developer also reads the lines after the "#" marker, where a second FirstAd replaces 24 with
  // 0.
  EXPECT_EQ(Backend::GetConfigFromString(text).Get("FirstAd"), "0");
}

}  // namespace
}  // namespace mc::test
