// The key-value store: device values, the mirror and its serialised form.
#include "services_test_support.h"

namespace mc::test {
namespace {

using Store = ServicesTest;

// The device holds a real integer, while the mirror holds text in which "!" marks an integer.
// Serialised, each entry is key, "~", value, "|".
TEST_F(Store, IntegerWritesDeviceValueAndBangTextInMirror) {
  TutorialDone();
  Backend::SetInt("A", 5);
  Backend::SetInt("Neg", -1);
  EXPECT_EQ(prefs->GetInt("A", 0), 5);
  EXPECT_EQ(Backend::playerPrefs->Get("A"), "!5");
  EXPECT_EQ(Backend::playerPrefs->Get("Neg"), "!-1");
  EXPECT_EQ(DeviceText("PlayerPrefs"), "A~!5|Neg~!-1|");
}

TEST_F(Store, ReadsNeverLoadTheMirror) {
  TutorialDone();
  EXPECT_EQ(Backend::GetInt("Missing", 7), 7);
  EXPECT_EQ(Backend::GetString("Missing", "d"), "d");
  EXPECT_FALSE(Backend::HasKey("Missing"));
  // Reads are answered from the device values, so the optional mirror is still empty after them.
  EXPECT_FALSE(Backend::playerPrefs.has_value());
}

// Rewriting a key keeps its position even when its type changes. Deleting it and setting it again
// moves it to the end.
TEST_F(Store, MirrorKeepsInsertionOrderAndPlaceOnRewrite) {
  TutorialDone();
  Backend::SetString("Lvl", "x");
  Backend::SetInt("Lvl", 3);
  Backend::SetString("GameVersion", "1.4");
  EXPECT_EQ(DeviceText("PlayerPrefs"), "Lvl~!3|GameVersion~1.4|");
  Backend::DeleteKey("Lvl");
  Backend::SetInt("Lvl", 4);
  EXPECT_EQ(DeviceText("PlayerPrefs"), "GameVersion~1.4|Lvl~!4|");
}

// An entry needs two non-empty pieces, so "Q~" and "D" are dropped. In "A~1~2|A~3|" the first
// entry gives 1 and ignores the 2, then the second replaces it with 3.
TEST_F(Store, ReadingSerialisedMirror) {
  struct Case { const char* text; std::vector<std::pair<std::string, std::string>> entries; };
  const Case cases[] = {
      {"A~!1|B~x|Q~|D", {{"A", "!1"}, {"B", "x"}}},
      {"", {}},
      {"|||~~~|", {}},
      {"A~1~2|A~3|", {{"A", "3"}}},  // later value wins, extra pieces ignored
      {"~A~b|", {{"A", "b"}}},       // empty pieces are dropped first
      {"Lvl~!3|GameVersion~1.4|", {{"Lvl", "!3"}, {"GameVersion", "1.4"}}},
      // The store's own keys never come back from a text.
      {"PlayerPrefs~x|LastLoadedConfig~y|K~v|", {{"K", "v"}}},
  };
  for (const auto& c : cases) {
    OrderedMap m = Backend::GetPlayerPrefsFromString(c.text);
    EXPECT_EQ(m.entries(), c.entries) << c.text;
  }
}

// An empty value leaves only the key as a non-empty piece in the text, so the entry exists in
// memory and is gone after reading back.
TEST_F(Store, EmptyStringSurvivesOnDeviceButNotInReadBackMirror) {
  TutorialDone();
  Backend::SetString("Empty", "");
  EXPECT_EQ(prefs->GetString("Empty", "<none>"), "");
  OrderedMap back = Backend::GetPlayerPrefsFromString(DeviceText("PlayerPrefs"));
  EXPECT_FALSE(back.Has("Empty"));
  EXPECT_TRUE(Backend::playerPrefs->Has("Empty"));
}

TEST_F(Store, RestartWithTutorialDoneKeepsState) {
  TutorialDone();
  Backend::SetInt("Gems", 40);
  // Drops the mirror held in memory. The next write must first load it from the device text, or
  // Gems would be missing from the text written afterwards.
  Backend::ResetProcessState();  // a new process
  Backend::SetInt("Coins", 2);
  EXPECT_EQ(prefs->GetInt("Gems", 0), 40);
  EXPECT_EQ(DeviceText("PlayerPrefs"), "Gems~!40|Coins~!2|");
}

// A finished tutorial is stored as -1. A missing value, 0 and 3 all count as unfinished.
TEST_F(Store, RestartWithTutorialUnfinishedWipesEverything) {
  for (std::optional<int> tutorial : {std::optional<int>(), std::optional<int>(0),
                                      std::optional<int>(3)}) {
    prefs->DeleteAll();
    Backend::ResetProcessState();
    if (tutorial) prefs->SetInt("Tutorial", *tutorial);
    // Written straight to the device, because a write through the store would trigger the wipe
    // before the scene is set.
    prefs->SetInt("Gems", 40);
    prefs->SetString("LastLoadedConfig", "EnergyPrice=1");
    prefs->SetString("PlayerPrefs", "Gems~!40|");
    // The first write of a process wipes first and stores second, so Coins is the one entry that
    // remains.
    Backend::SetInt("Coins", 1);
    EXPECT_FALSE(prefs->HasKey("Gems"));
    EXPECT_FALSE(prefs->HasKey("LastLoadedConfig"));
    EXPECT_EQ(DeviceText("PlayerPrefs"), "Coins~!1|");
  }
}

// The wipe belongs to creating the service, before its first frame, and comes before the check for
// an existing instance matters. Gems is therefore gone even though the second object removes
// itself one step later.
TEST_F(Store, ServiceCreationWipesUnfinishedTutorialEvenForDuplicate) {
  TutorialDone();
  Backend* first = MakeBackend();
  ASSERT_EQ(Backend::instance.get(), first);
  prefs->SetInt("Tutorial", 2);
  prefs->SetInt("Gems", 9);
  // Held as a Ref because it turns false when the object is destroyed, where a plain pointer would
  // be left dangling.
  Ref<Backend> second = MakeBackend();
  EXPECT_FALSE(prefs->HasKey("Gems"));
  engine->Step(0.01);
  EXPECT_EQ(Backend::instance.get(), first);
  EXPECT_FALSE(second);  // the duplicate removed itself
}

TEST_F(Store, DeleteKeysIsCaseInsensitiveSubstringOverMirrorOnly) {
  TutorialDone();
  for (const char* k : {"FairExp", "Fair_Board", "myfairkey", "UNFAIR", "Gems", "Coins"})
    Backend::SetInt(k, 1);
  // The search runs over the mirror's keys, so a matching key that exists only on the device is
  // not found and stays.
  prefs->SetInt("DeviceOnlyFair", 1);  // not in the mirror
  Backend::DeleteKeys("Fair");
  for (const char* k : {"FairExp", "Fair_Board", "myfairkey", "UNFAIR"}) {
    EXPECT_FALSE(prefs->HasKey(k)) << k;
    EXPECT_FALSE(Backend::playerPrefs->Has(k)) << k;
  }
  EXPECT_TRUE(prefs->HasKey("DeviceOnlyFair"));
  EXPECT_EQ(DeviceText("PlayerPrefs"), "Gems~!1|Coins~!1|");
  // An empty text is part of every key, so this deletes all mirrored entries.
  Backend::DeleteKeys("");
  EXPECT_EQ(DeviceText("PlayerPrefs"), "");
  EXPECT_FALSE(prefs->HasKey("Gems"));
}

// Nothing has loaded the mirror yet. DeleteKeys must load it from the stored text itself, or it
// would have no keys to search.
TEST_F(Store, DeleteKeysAsFirstOperationLoadsTheMirror) {
  TutorialDone();
  prefs->SetString("PlayerPrefs", "Tutorial~!-1|FairExp~!5|Gems~!3|");
  prefs->SetInt("FairExp", 5);
  prefs->SetInt("Gems", 3);
  Backend::DeleteKeys("fair");
  EXPECT_FALSE(prefs->HasKey("FairExp"));
  EXPECT_EQ(DeviceText("PlayerPrefs"), "Tutorial~!-1|Gems~!3|");
}

TEST_F(Store, DeleteKeyOfUnmirroredKeyStillDeletesOnDevice) {
  TutorialDone();
  prefs->SetInt("Loose", 1);
  Backend::DeleteKey("Loose");
  EXPECT_FALSE(prefs->HasKey("Loose"));
}

// A value that would break the serialised form stays on the device only.
TEST_F(Store, UnmirrorableValuesStayOnDeviceOnly) {
  TutorialDone();
  // Gives the key a mirror entry first, so the loop also shows that a value which cannot be
  // mirrored removes the old entry instead of leaving it stale.
  Backend::SetString("Story", "plain");
  for (const char* bad : {"a~b", "a|b", "line\nbreak", "cr\rhere"}) {
    // Cleared for each value, so the message has to come from this write and not from an earlier
    // round.
    Log::ClearCaptured();
    Backend::SetString("Story", bad);
    EXPECT_EQ(prefs->GetString("Story", ""), bad);
    EXPECT_FALSE(Backend::playerPrefs->Has("Story")) << bad;
    EXPECT_TRUE(Log::Contains("Store key Story kept on the device only")) << bad;
    // The mirror text still reads back to what was written before.
    EXPECT_EQ(Backend::GetPlayerPrefsFromString(DeviceText("PlayerPrefs")).entries(),
              Backend::playerPrefs->entries());
  }
  Backend::SetString("Story", "fine again");
  EXPECT_EQ(Backend::playerPrefs->Get("Story"), "fine again");
}

// "~" and "|" separate entries in the mirror text, while "=" and line breaks do so in the cloud
// copy. A key holding one of them could not be read back, so it is kept on the device only.
TEST_F(Store, BadKeysAreNotMirrored) {
  TutorialDone();
  for (const char* key : {"a~b", "a|b", "a=b", "a\nb"}) {
    Backend::SetInt(key, 1);
    EXPECT_EQ(prefs->GetInt(key, 0), 1);
    EXPECT_FALSE(Backend::playerPrefs->Has(key)) << key;
  }
}

// The two reserved keys behave differently. LastLoadedConfig can be written through the store but
// gets no mirror entry. PlayerPrefs holds the mirror text itself, so setting or deleting it has no
// effect.
TEST_F(Store, StoreKeysAreNeverMirrorEntries) {
  TutorialDone();
  Backend::SetString("Name", "x");
  Backend::SetString("LastLoadedConfig", "EnergyPrice=3");
  EXPECT_EQ(prefs->GetString("LastLoadedConfig", ""), "EnergyPrice=3");
  EXPECT_FALSE(Backend::playerPrefs->Has("LastLoadedConfig"));
  // "PlayerPrefs" belongs to the store: writes through the store are refused.
  Backend::SetString("PlayerPrefs", "Gems~!1000|");
  Backend::SetInt("PlayerPrefs", 1);
  Backend::DeleteKey("PlayerPrefs");
  EXPECT_EQ(DeviceText("PlayerPrefs"), "Name~x|");
  EXPECT_FALSE(Backend::playerPrefs->Has("PlayerPrefs"));
}

// A new request can lengthen the wait but not shorten it. After Save(5) and one second, 4 are
// left: asking for 0.1 keeps 4, while asking for 5 with 0.1 left raises it to 5.
TEST_F(Store, SaveOnlyEverPushesTheUploadLater) {
  TutorialDone();
  Backend::Save(5);  // no service object: nothing to ask
  Backend* b = MakeBackend();
  struct Case { float first, wait, second, left; };
  const Case cases[] = {{5, 1, 0.1f, 4}, {0.1f, 0, 5, 5}, {2, 0, 2, 2}};
  for (const auto& c : cases) {
    b->saveTimer = 0;
    Backend::Save(c.first);
    // The timer is lowered by hand, so no frame runs and no upload can start in the middle of a
    // case.
    b->saveTimer -= c.wait;  // what the frames in between do
    Backend::Save(c.second);
    EXPECT_FLOAT_EQ(b->saveTimer, c.left);
  }
}

TEST_F(Store, SetIntWithManyMirroredKeysKeepsTextConsistent) {
  TutorialDone();
  for (int i = 0; i < 300; ++i) Backend::SetInt("Key" + std::to_string(i), i);
  // A rewrite in the middle of a long mirror: the entry must keep position 150, and the count must
  // stay at 300.
  Backend::SetInt("Key150", -7);
  OrderedMap back = Backend::GetPlayerPrefsFromString(DeviceText("PlayerPrefs"));
  EXPECT_EQ(back.size(), 300u);
  EXPECT_EQ(back.entries(), Backend::playerPrefs->entries());
  EXPECT_EQ(back.Get("Key150"), "!-7");
  EXPECT_EQ(back.entries()[150].first, "Key150");
}

}  // namespace
}  // namespace mc::test
