// The cloud copy, the cloud load, uploads, the restore and its refusal.
#include "services_test_support.h"

namespace mc::test {
namespace {

using Cloud = ServicesTest;
using Entries = std::vector<std::pair<std::string, std::string>>;

// Counts the upload requests sent, whatever the server answered; a failed upload counts too. What
// the server took in is checked through server.uploads instead.
int Uploads(const HeadlessWeb& web) {
  int n = 0;
  for (auto& r : web.log) n += r->url.find("addScore.php") != std::string::npos;
  return n;
}

TEST_F(Cloud, ReadingBothForms) {
  struct Case { std::string text; Entries entries; };
  // A line splits at its first "=", so Door keeps "door=open". Spaces and carriage returns go, as
  // do lines without "=" or starting with ";". In the "~" and "|" form an entry with an empty
  // value is dropped. PlayerPrefs and LastLoadedConfig are left out in both forms, and an error
  // page yields no entries.
  const Case cases[] = {
      {"2.0\nLvl=!3\nGameVersion=1.4\n", {{"Lvl", "!3"}, {"GameVersion", "1.4"}}},
      {"2.0\nDoor=door=open\n", {{"Door", "door=open"}}},
      {"2.0\nA=a b\nB=x\r\n", {{"A", "ab"}, {"B", "x"}}},
      {"2.0\nnoequals\n;c=1\nK=v", {{"K", "v"}}},
      {"Lvl~!3|Name~abc|Q~|", {{"Lvl", "!3"}, {"Name", "abc"}}},
      {"2.0\nPlayerPrefs=Gems~!1|\nLastLoadedConfig=x\nK=v\n", {{"K", "v"}}},
      {"PlayerPrefs~a|LastLoadedConfig~b|K~v|", {{"K", "v"}}},
      {"", {}},
      {"<html><body>502 Bad Gateway</body></html>", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Backend::ReadCloudCopy(c.text).entries(), c.entries) << c.text;
}

// The bang must come first and all the rest must be a number that fits an int. "!99999999999"
// overflows and gives no value rather than a clipped one.
TEST_F(Cloud, IntegerValuesStartWithBang) {
  struct Case { const char* held; std::optional<int> value; };
  const Case cases[] = {{"!12", 12},        {"!-1", -1},           {"!0", 0},
                        {"Hello!", {}},     {"!abc", {}},          {"12", {}},
                        {"!", {}},          {"a!1", {}},           {"!99999999999", {}},
                        {"!1!", {}},        {"", {}}};
  for (const auto& c : cases) EXPECT_EQ(Backend::CloudInt(c.held), c.value) << c.held;
}

TEST_F(Cloud, BuildsCurrentFormInMirrorOrder) {
  OrderedMap m;
  m.Set("Lvl", "!3");
  m.Set("GameVersion", "1.4");
  m.Set("ForceReload", "!1");
  EXPECT_EQ(Backend::BuildCloudCopy(m), "2.0\nLvl=!3\nGameVersion=1.4\n");
  // The flag is never written to the copy, so it has to leave the map before the round trip can
  // compare equal.
  m.Erase("ForceReload");
  EXPECT_EQ(Backend::ReadCloudCopy(Backend::BuildCloudCopy(m)), m);
}

TEST_F(Cloud, NoValueCutsShortOrChangesAnotherEntryOfTheCopy) {
  prefs->SetString("Test", "B");  // a test group that a stray ":" could select
  OrderedMap m;
  const Entries carried = {
      {"Lvl", "!6"},
      {"Board", "3,4,bag_5,0,40,;2,3,optic_1,1,0,;"},
      {"chapter01state", "door=open"},
      {"Clock", "12:30"},
      {"Inventory", ",shelf_1,key_2"},
      {"Exp", "!340"},
  };
  const Entries kept = {
      {"Note", "a#b"},          // "#" would end the reading
      {"Name", "Ann Lee"},      // spaces are removed
      {"Pick", "x,Test:B=1"},   // "," before ":" could make a group line
      {"odd;key", "v"},         // ";" in a key is a comment
      {"a:b", "v"},             // ":" in a key is a selector
      {"Eq", "=="},             // nothing but "=": the line would read as no entry (found by fuzz_mirror)
  };
  // The ones the copy cannot carry come first, so that each one would take
  // the rest with it.
  for (const auto& [k, v] : kept) m.Set(k, v);
  for (const auto& [k, v] : carried) m.Set(k, v);
  Log::ClearCaptured();
  const std::string copy = Backend::BuildCloudCopy(m);
  // Compares entries in order: everything in carried comes back unchanged, including values with
  // ";", ":" and "=", and nothing of kept shows up.
  EXPECT_EQ(Backend::ReadCloudCopy(copy).entries(), carried) << copy;
  for (const auto& [k, v] : kept) {
    // CloudCarries has to agree with what BuildCloudCopy really leaves out, and each entry left
    // out has its own log line.
    EXPECT_FALSE(Backend::CloudCarries(k, v)) << k;
    EXPECT_TRUE(Log::Contains("Store key " + k + " kept off the cloud copy")) << k;
  }
  for (const auto& [k, v] : carried) EXPECT_TRUE(Backend::CloudCarries(k, v)) << k;
}

// A copy and what the store must hold after restoring it, split by the type each key is read back
// as.
struct RestoreCase {
  std::string copy;
  std::map<std::string, int> ints;
  std::map<std::string, std::string> strings;
};

TEST_F(Cloud, RestoreWritesTypedValuesAndDropsFlag) {
  // The type comes from the value alone: "!12" is stored as the integer 12, while "Hello!" and
  // "!x" stay strings because no number follows a leading bang.
  const RestoreCase cases[] = {
      {"2.0\nDoor=door=open\nN=!12\nS=abc\nH=Hello!\nB=!x\nForceReload=!1\n",
       {{"N", 12}},
       {{"Door", "door=open"}, {"S", "abc"}, {"H", "Hello!"}, {"B", "!x"}}},
      {"N~!12|S~abc|H~Hello!|ForceReload~1|", {{"N", 12}}, {{"S", "abc"}, {"H", "Hello!"}}},
  };
  for (const auto& c : cases) {
    prefs->DeleteAll();
    Backend::ResetProcessState();
    TutorialDone();
    // Planted on the device beforehand, so the checks below prove that the restore removes the
    // flag and does not merely skip it.
    prefs->SetString("ForceReload", "1");
    prefs->SetInt("Local", 4);
    Backend* b = MakeBackend();
    b->savedData = c.copy;
    b->forceReload = true;
    b->RestoreFromData();
    for (auto& [k, v] : c.ints) {
      EXPECT_EQ(prefs->GetInt(k, -99), v) << k;
      // The mirror holds integers in the same banged form as the copy, so 12 is kept there as
      // "!12".
      EXPECT_EQ(Backend::playerPrefs->Get(k), "!" + std::to_string(v));
    }
    for (auto& [k, v] : c.strings) EXPECT_EQ(prefs->GetString(k, "<none>"), v) << k;
    EXPECT_FALSE(prefs->HasKey("ForceReload"));
    EXPECT_FALSE(Backend::playerPrefs->Has("ForceReload"));
    EXPECT_EQ(prefs->GetInt("Local", 0), 4);  // keys the copy lacks stay
    EXPECT_TRUE(Backend::hasReloaded);
    EXPECT_FALSE(b->forceReload);
    EXPECT_TRUE(b->savedData.empty());
    // The restore leaves a save due a tenth of a second later, which sends the restored state up.
    EXPECT_FLOAT_EQ(b->saveTimer, 0.1f);
    GameObject::DestroyImmediate(b->gameObject());
  }
}

// The device keeps its whole store as one text under PlayerPrefs, so an entry of that name in a
// copy could replace everything. Gems must come from the copy's own entry, 5, and not from the
// nested 1000.
TEST_F(Cloud, RestoreNeverTouchesStoreKeys) {
  TutorialDone();
  prefs->SetString("LastLoadedConfig", "EnergyPrice=30");
  Backend* b = MakeBackend();
  b->savedData = "2.0\nPlayerPrefs=Gems~!1000|\nLastLoadedConfig=EnergyPrice=1\nGems=!5\n";
  b->RestoreFromData();
  EXPECT_EQ(prefs->GetString("LastLoadedConfig", ""), "EnergyPrice=30");
  EXPECT_EQ(DeviceText("PlayerPrefs"), "Gems~!5|");
  EXPECT_FALSE(Backend::playerPrefs->Has("LastLoadedConfig"));
}

TEST_F(Cloud, LoadFindsCopyAndOffersItByConfiguration) {
  TutorialDone();
  prefs->SetInt("Exp", 10);
  server.copies["headless-device-0001"] = "2.0\nExp=!50\nGems=!7\n";
  struct Case { const char* config; bool offered; };
  // The copy is found and its experience read in both cases; the configuration decides only
  // whether it is offered.
  for (const Case& c : {Case{"CheckCloudSave=true", true}, Case{"CheckCloudSave=false", false}}) {
    Backend::ResetProcessState();
    Log::ClearCaptured();
    server.config = c.config;
    Backend* b = MakeBackend();
    Frames(3);
    EXPECT_TRUE(b->gameLoaded);
    EXPECT_EQ(b->savedExp, 50);
    EXPECT_TRUE(Log::Contains("Saved game found 50"));
    EXPECT_EQ(b->CloudGameAvailable(), c.offered) << c.config;
    EXPECT_FALSE(b->CloudGameForceReload());
    GameObject::DestroyImmediate(b->gameObject());
  }
}

// With experience 10 against the copy's 50 a save sends nothing, so the device cannot overwrite
// the further game. Drawing level at 50 is enough to upload again.
TEST_F(Cloud, LessAdvancedDeviceUploadsNothing) {
  TutorialDone();
  prefs->SetInt("Exp", 10);
  server.copies["headless-device-0001"] = "2.0\nExp=!50\n";
  Backend* b = MakeBackend();
  Frames(3);
  Backend::Save(0.1f);
  Seconds(1);
  EXPECT_EQ(Uploads(*web), 0);
  Backend::SetInt("Exp", 50);
  Backend::Save(0.1f);
  Seconds(1);
  EXPECT_EQ(Uploads(*web), 1);
  EXPECT_EQ(b->savedExp, 50);
}

TEST_F(Cloud, ForcedCopyIsOfferedOnceWithoutCancelAndFlagNeverSurvives) {
  TutorialDone();
  // More experience than the copy's 20, so only the flag can be the reason for the offer.
  prefs->SetInt("Exp", 90);
  server.copies["headless-device-0001"] = "2.0\nExp=!20\nForceReload=!1\nGems=!3\n";
  Backend* b = MakeBackend();
  Frames(3);
  EXPECT_TRUE(b->forceReload);
  EXPECT_TRUE(b->CloudGameAvailable());  // even with less experience in the copy
  EXPECT_TRUE(b->CloudGameForceReload());
  b->RestoreFromData();
  EXPECT_FALSE(b->CloudGameAvailable());
  EXPECT_FALSE(b->CloudGameForceReload());
  EXPECT_FALSE(prefs->HasKey("ForceReload"));
  // Long enough for the save that the restore sets a tenth of a second ahead.
  Seconds(0.5);
  ASSERT_EQ(server.uploads.size(), 1u);
  EXPECT_EQ(server.uploads[0].find("ForceReload"), std::string::npos);
  EXPECT_NE(server.uploads[0].find("Exp=!20\n"), std::string::npos);
  // A forced reload runs at most once per process.
  b->forceReload = true;
  EXPECT_FALSE(b->CloudGameForceReload());
}

TEST_F(Cloud, RefusalUploadsLocalStateATenthLater) {
  TutorialDone();
  prefs->SetInt("Exp", 5);
  server.copies["headless-device-0001"] = "2.0\nExp=!50\n";
  server.config = "CheckCloudSave=true";
  Backend* b = MakeBackend();
  Frames(3);
  ASSERT_TRUE(b->CloudGameAvailable());
  Backend::SetInt("Gems", 8);
  b->ClearSavedData();
  EXPECT_FALSE(b->CloudGameAvailable());
  // Two steps of 0.05 make up the tenth: nothing may go out after the first, and the upload leaves
  // on the second.
  engine->Step(0.05);
  EXPECT_EQ(Uploads(*web), 0);
  engine->Step(0.05);
  EXPECT_EQ(Uploads(*web), 1);
  Frames(2);
  // A search from position 0 that returns 0 means the text starts this way: the local state has
  // replaced the refused copy.
  EXPECT_EQ(server.copies["headless-device-0001"].rfind("2.0\nGems=!8\n", 0), 0u);
}

TEST_F(Cloud, UploadSendsWholeMirrorUnderDeviceName) {
  TutorialDone();
  Backend* b = MakeBackend();
  Frames(3);
  Backend::SetInt("Lvl", 3);
  Backend::SetString("GameVersion", "1.4");
  b->SaveNow();
  Frames(2);
  std::shared_ptr<WebRequest> found;
  // Runs through the whole log and keeps the last POST, which is the upload of SaveNow.
  for (auto& r : web->log)
    if (r->method == "POST") found = r;
  ASSERT_TRUE(found);
  const auto& post = *found;
  EXPECT_EQ(post.url, std::string(kBase) + "addScore.php");
  // Compared as a whole, so the order of the fields counts and an extra key in the data would
  // fail.
  EXPECT_EQ(post.form, (Entries{{"name", "headless-device-0001"},
                                {"data", "2.0\nLvl=!3\nGameVersion=1.4\n"}}));
}

TEST_F(Cloud, EmptyReplyCountsAsAnswer) {
  TutorialDone();
  Backend* b = MakeBackend();
  Frames(3);
  EXPECT_TRUE(b->gameLoaded);
  EXPECT_TRUE(Log::Contains("No cloud saved games"));
  EXPECT_EQ(server.loadRequests, 1);
}

// Until the server has answered the cloud load nothing is uploaded; the load
// is asked again with a growing pause, and a waiting upload follows the answer.
TEST_F(Cloud, UploadsWaitForAnAnswerAndLoadKeepsRetrying) {
  TutorialDone();
  server.loadDown = true;
  // The copy's experience is 0, so once the load is answered nothing but the missing answer has
  // held the upload back.
  server.copies["headless-device-0001"] = "2.0\nExp=!0\nGems=!1\n";
  Backend* b = MakeBackend();
  Frames(2);
  Backend::SetInt("Gems", 9);
  Backend::Save(0.1f);
  Seconds(10);
  EXPECT_FALSE(b->gameLoaded);
  EXPECT_EQ(Uploads(*web), 0);
  // The pause doubles from one second: 1, 2 and 4 put the requests at 1, 3 and 7, and the next is
  // due at 15, after these ten seconds.
  EXPECT_EQ(server.loadRequests, 4);  // at 0, 1, 3 and 7 seconds
  Seconds(400);
  // 15, 31, 63, then every 60 seconds: 123, 183, 243, 303, 363.
  EXPECT_EQ(server.loadRequests, 12);
  EXPECT_FALSE(b->gameLoaded);
  server.loadDown = false;
  // By now 410 seconds have passed and the next request is due at 423, so 61 seconds are sure to
  // contain one.
  Seconds(61);
  EXPECT_TRUE(b->gameLoaded);
  EXPECT_TRUE(Log::Contains("Saved game found 0"));
  Frames(2);
  // No further Save is called: the one asked for during the outage goes out by itself, with the
  // local Gems of 9.
  ASSERT_EQ(server.uploads.size(), 1u);
  EXPECT_EQ(server.uploads[0].rfind("2.0\nGems=!9\n", 0), 0u);
}

// A reply with an error status is no cloud copy, even when its body reads as one.
TEST_F(Cloud, ErrorStatusIsNeverReadAsCopy) {
  TutorialDone();
  server.config = "CheckCloudSave=true";
  for (int status : {404, 500}) {
    server.loadStatus = status;
    server.loadRequests = 0;
    Backend* b = MakeBackend();
    // Two seconds cover the first request and its repeat after one second. The next falls at 3,
    // within the wait that follows the return to status 200.
    Seconds(2);
    EXPECT_FALSE(b->gameLoaded) << status;
    EXPECT_EQ(b->savedExp, 0);
    EXPECT_FALSE(b->CloudGameAvailable());
    EXPECT_GE(server.loadRequests, 2);
    server.loadStatus = 200;
    Seconds(3);
    EXPECT_TRUE(b->gameLoaded);
    GameObject::DestroyImmediate(b->gameObject());
  }
}

TEST_F(Cloud, FailedUploadIsOnlyLogged) {
  TutorialDone();
  Backend* b = MakeBackend();
  Frames(3);
  for (bool down : {true, false}) {
    server.saveDown = down;
    // The first round gets no answer at all, the second an answer with status 500; both must end
    // in the same log line.
    server.saveStatus = down ? 200 : 500;
    Log::ClearCaptured();
    const int before = Uploads(*web);
    b->SaveNow();
    Seconds(5);
    // Five seconds later there is still just one request more, so a failed upload is not repeated
    // by itself, unlike the cloud load.
    EXPECT_EQ(Uploads(*web), before + 1);
    EXPECT_TRUE(Log::Contains("Cloud upload failed"));
  }
}

TEST_F(Cloud, DeviceNameIsEscapedInTheQuery) {
  TutorialDone();
  // Unescaped, the "&" would end the name early and add a second name parameter to the query.
  device->id = "a b&name=config";
  MakeBackend();
  Frames(2);
  bool found = false;
  for (auto& r : web->log)
    found |= r->url == std::string(kBase) + "getScore.php?name=a%20b%26name%3Dconfig";
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace mc::test
