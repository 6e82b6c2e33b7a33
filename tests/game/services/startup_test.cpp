// The start-up scene: service start, loading overlay, options window,
// labels, music switch and local notifications.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/core/input.h"
#include "engine/ui/ui.h"
#include "game/localisation/localization_loader.h"
#include "game/services/consent.h"
#include "game/services/device_id.h"
#include "game/services/game_events.h"
#include "game/services/loading.h"
#include "game/services/music_settings_check.h"
#include "game/services/new_version.h"
#include "game/services/options.h"
#include "game/services/startup_scene.h"
#include "game/services/version_id.h"
#include "services_test_support.h"
#include "tests/game/link_stand_ins.h"

namespace mc::test {
namespace {

// Rows of key, text and six filler columns, separated by tabs. The mail texts contain "&", "+" and
// ":" so that the support mail test can see them escaped.
const char* kTable =
    "emailheader\tMergecase support\tx\tx\tx\tx\tx\tx\n"
    "emailid\tPlayer\tx\tx\tx\tx\tx\tx\n"
    "emaildevice\tDevice:\tx\tx\tx\tx\tx\tx\n"
    "email\tHello & thanks+more\tx\tx\tx\tx\tx\tx\n"
    "settings\tSettings\tx\tx\tx\tx\tx\tx\n";

// Adds to the service fixture a text table of its own, a recorder for sound names and two
// registered scenes, so a test can load the real start-up scene and watch what it does.
class Startup : public ServicesTest {
 protected:
  void SetUp() override {
    // Has to run first, because it creates the preferences that TutorialDone writes to.
    ServicesTest::SetUp();
    TutorialDone();
    // The scene's loader reads this instead of the built-in table. One file
    // per process: ctest runs these tests side by side.
    path = ::testing::TempDir() + "/services_main_" + std::to_string(::getpid()) + ".tsv";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs(kTable, f);
    std::fclose(f);
    LocalizationLoader::SetMainTablePath(path);
    sounds.clear();
    board.sfx = [this](const std::string& n, float) { sounds.push_back(n); };
  }
  void TearDown() override {
    std::remove(path.c_str());
    // The path is set through a static call and outlasts the fixture, so the built-in table is put
    // back after the temporary file is removed.
    LocalizationLoader::SetMainTablePath(std::string(MC_CONTENT_DIR) + "/text/main.tsv");
    ServicesTest::TearDown();
  }
  // Called from NewEngine, and so again for each engine a test creates. The "game" scene builds
  // nothing and just counts its loads, which shows when start-up moves on.
  void RegisterScenes(SceneManager& scenes) override {
    scenes.Register("startup", [](Scene& s) { BuildStartupScene(s); });
    scenes.Register("game", [this](Scene&) { ++gameLoads; });
  }
  void LoadStartup() { engine->scenes().LoadScene("startup"); }
  GameObject* Find(const std::string& path) { return GameObject::Find(path); }
  // Gives null when either the object or its button is missing, so callers assert the result
  // before using it.
  Button* ButtonAt(const std::string& path) {
    GameObject* o = Find(path);
    return o ? o->GetComponent<Button>() : nullptr;
  }

  std::string path;
  std::vector<std::string> sounds;
  BoardStandIn board;
  int gameLoads = 0;
};

TEST_F(Startup, SceneHasItsObjectsAndStartsTheServices) {
  LoadStartup();
  ASSERT_TRUE(Backend::instance);
  ASSERT_TRUE(Loading::instance);
  ASSERT_TRUE(Options::instance);
  ASSERT_TRUE(LocalizationLoader::localization);
  EXPECT_FALSE(NewVersion::instance->shown());
  EXPECT_FALSE(Consent::instance->shown());
  engine->Step(1.0 / 60);
  EXPECT_FALSE(Options::instance->shown());  // hides itself on its first frame
  EXPECT_TRUE(Loading::Visible());
  EXPECT_EQ(LocalizationLoader::Localize("settings"), "Settings");
  // Requests of the first frame: cloud load and configuration.
  ASSERT_GE(web->log.size(), 2u);
  EXPECT_EQ(web->log[0]->url, std::string(kBase) + "getScore.php?name=headless-device-0001");
  EXPECT_EQ(web->log[1]->url, std::string(kBase) + "getScore.php?name=config");
  EXPECT_EQ(notes->cancels, 1);
}

// The overlay waits for two things, the server time and a started chapter. The first hides the
// spinner, but the fade begins only when both are there.
TEST_F(Startup, OverlayFadesOnceTimeIsInForceAndChapterStarted) {
  StoryStandIn story;
  story.started = false;
  LoadStartup();
  Seconds(2);
  ASSERT_EQ(gameLoads, 1);
  EXPECT_TRUE(Backend::timeRecieved());
  EXPECT_TRUE(Loading::Visible());
  Loading* l = Loading::instance.get();
  EXPECT_FALSE(l->icon->activeSelf());  // the spinner goes with the server time
  EXPECT_FLOAT_EQ(l->alpha(), 1);
  story.started = true;
  Seconds(0.5);
  // Half a second gives half the alpha, so the fade takes one second, and the 0.6 seconds that
  // follow carry it past the end.
  EXPECT_NEAR(l->alpha(), 0.5, 0.02);
  Seconds(0.6);
  EXPECT_FALSE(Loading::Visible());
  EXPECT_FALSE(l->gameObject()->activeSelf());
  // A scene change covers the screen again.
  Backend::LoadScene("game");
  engine->Step(1.0 / 60);
  EXPECT_TRUE(Loading::Visible());
  EXPECT_TRUE(l->icon->activeSelf());
}

// No story runner exists here, so there is no chapter to wait for and the server time alone starts
// the fade.
TEST_F(Startup, OverlayWithoutStoryRunnerFadesAfterTheTime) {
  LoadStartup();
  Seconds(2);
  EXPECT_TRUE(Backend::timeRecieved());
  Seconds(1.2);
  EXPECT_FALSE(Loading::Visible());
}

TEST_F(Startup, NoNetworkKeepsTheOverlay) {
  web->SetHandler(nullptr);
  LoadStartup();
  // The overlay has no timeout that would lift it within 30 seconds, and the game scene is not
  // loaded either.
  Seconds(30);
  EXPECT_TRUE(Loading::Visible());
  EXPECT_EQ(gameLoads, 0);
}

TEST_F(Startup, FoodPictureFollowsTheMinuteAndSpinnerTurns) {
  // The picture index is the minute modulo 4, so these minutes give 0, 1, 2 and 3.
  for (int minute : {0, 1, 6, 59}) {
    NewProcess();
    device->clockOffset = minute * 60.0;
    LoadStartup();
    engine->Step(0.5);
    Loading* l = Loading::instance.get();
    ASSERT_EQ(l->food.size(), 4u);
    for (std::size_t i = 0; i < l->food.size(); ++i)
      EXPECT_EQ(l->food[i]->activeSelf(), i == static_cast<std::size_t>(minute % 4)) << minute;
    // One step of half a second turns the spinner by -90 degrees, which is a rate of 180 degrees a
    // second.
    EXPECT_FLOAT_EQ(l->icon->localRotation, -90.0f);
  }
}

// The stored keys are negative: "NoSound" present means the sound is off. A switch shows its "off"
// button while the key is absent, and clicking that stores the key. It shows "on" while the key is
// present, and clicking that deletes it.
TEST_F(Startup, OptionsSwitchesStoreTheirKeys) {
  LoadStartup();
  engine->Step(1.0 / 60);
  // Stored before Show, so the window has to pick up the present state when it opens.
  Backend::SetInt("NoSound", 1);
  Options::Show();
  Options* o = Options::instance.get();
  EXPECT_TRUE(o->shown());
  EXPECT_EQ(sounds, std::vector<std::string>{"window"});
  EXPECT_FLOAT_EQ(o->window->scaleFactor, 0.9f);
  struct Case { Options::Switch* sw; bool present; };
  for (Case c : {Case{&o->vibrate, false}, Case{&o->sound, true}, Case{&o->music, false}}) {
    EXPECT_EQ(c.sw->off->gameObject()->activeSelf(), !c.present) << c.sw->key;
    EXPECT_EQ(c.sw->on->gameObject()->activeSelf(), c.present) << c.sw->key;
  }
  o->vibrate.off->Click();
  EXPECT_EQ(prefs->GetInt("NoVibrate", 0), 1);
  EXPECT_TRUE(o->vibrate.on->gameObject()->activeSelf());
  EXPECT_FALSE(o->vibrate.off->gameObject()->activeSelf());
  o->sound.on->Click();
  EXPECT_FALSE(prefs->HasKey("NoSound"));
  EXPECT_TRUE(o->sound.off->gameObject()->activeSelf());
  EXPECT_EQ(sounds.back(), "btn");
  // Opening scales the frame by 0.9 around the usual curve.
  Seconds(0.45);
  // 0.45 seconds is the 0.9 point of a half-second opening, hence the argument of the curve.
  EXPECT_NEAR(o->window->frame->localScale.x, 0.9f * (1.1f + 1.5f * EaseInOutBack(0.9f)), 1e-4);
  sounds.clear();
  o->closeButton->Click();
  // The button sounds first, then the closing window.
  EXPECT_EQ(sounds, (std::vector<std::string>{"btn", "window"}));
  Seconds(1);
  EXPECT_FALSE(o->shown());
}

TEST_F(Startup, BackKeyClosesOptions) {
  LoadStartup();
  // The window hides itself on its first frame, so that frame has to pass before Show.
  engine->Step(1.0 / 60);
  Options::Show();
  Seconds(0.2);
  sounds.clear();
  engine->input().PressKey(kBackKey);
  engine->Step(1.0 / 60);
  // The back key closes the window without a button click, so there is no "btn" sound.
  EXPECT_EQ(sounds, std::vector<std::string>{"window"});
  Seconds(1);
  EXPECT_FALSE(Options::instance->shown());
}

TEST_F(Startup, SupportMailFromContactButtonAndDeviceLabel) {
  device->id = "0123456789abcdef";
  device->name = "Pixel 9";
  device->model = "GX+1";
  LoadStartup();
  engine->Step(1.0 / 60);
  // The subject joins emailheader, emailid and the full device id. The body joins emaildevice with
  // the device name and model, then an empty line and the email text. Each part is escaped, so a
  // space becomes %20, "+" becomes %2B and a line break becomes %0A.
  const std::string mail =
      "mailto:" + Options::supportAddress() +
      "?subject=Mergecase%20support.%20Player%200123456789abcdef"
      "&body=Device%3A%20Pixel%209%20GX%2B1%0A%0AHello%20%26%20thanks%2Bmore";
  Options::Show();
  engine->Step(1.0 / 60);  // the labels inside start with the window's first shown frame
  Options::instance->contactButton->Click();
  ASSERT_EQ(device->opened.size(), 1u);
  EXPECT_EQ(device->opened[0], mail);
  Button* label = ButtonAt("Options/Frame/DeviceID");
  ASSERT_TRUE(label);
  // The label shows the first 10 of the 16 characters, while the mail carries the whole id.
  EXPECT_EQ(label->GetComponent<Text>()->text, "0123456789");
  label->Click();
  EXPECT_EQ(device->opened.back(), mail);
  EXPECT_EQ(Find("Options/Frame/VersionID")->GetComponent<Text>()->text, "1.4.12");
}

// A space becomes %20 and not "+". Letters, "-", "_", "." and digits pass unchanged. Other
// characters are escaped byte by byte, so "é", two bytes in UTF-8, gives two escapes.
TEST_F(Startup, EscapeUrlTable) {
  struct Case { const char* in; const char* out; };
  const Case cases[] = {{"a b", "a%20b"}, {"a+b", "a%2Bb"}, {"x&y=z", "x%26y%3Dz"},
                        {"line\n", "line%0A"}, {"Ab-_.9", "Ab-_.9"}, {"é", "%C3%A9"}, {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(Options::MyEscapeURL(c.in), c.out) << c.in;
}

TEST_F(Startup, ConsentAgreeStoresVersion) {
  LoadStartup();
  Consent* c = Consent::instance.get();
  c->Check();
  EXPECT_FALSE(c->shown());  // this game asks nothing
  c->askConsent = true;
  c->Check();
  ASSERT_TRUE(c->shown());
  c->agreeButton->Click();
  EXPECT_EQ(prefs->GetString("GameVersion", ""), "1.4");
  EXPECT_FALSE(c->shown());
  c->Check();
  EXPECT_FALSE(c->shown());  // agreed once
}

// Versions are compared part by part as numbers, so 1.4 is less than 1.10 because 4 is less than
// 10. Missing parts count as zero, which makes 1.4 equal to 1.4.0 and an empty text less than 0.1.
TEST_F(Startup, VersionComparison) {
  struct Case { const char* a; const char* b; bool less; };
  const Case cases[] = {{"1.4", "1.10", true}, {"1.10", "1.4", false}, {"1.4", "1.4.0", false},
                        {"1.4", "1.4.1", true}, {"2", "1.9.9", false}, {"", "0.1", true}};
  for (const auto& c : cases) EXPECT_EQ(NewVersion::VersionLess(c.a, c.b), c.less) << c.a << " " << c.b;
}

// The volume moves by 1 per second in both directions. Music goes on playing while it fades out
// and stops once the volume has run down.
TEST_F(Startup, MusicFadesInAndOutWithTheSwitch) {
  LoadStartup();
  MusicSettingsCheck* m = MusicSettingsCheck::instance.get();
  ASSERT_TRUE(m);
  engine->Step(0.1);
  EXPECT_TRUE(m->playing());
  Seconds(2);
  EXPECT_FLOAT_EQ(m->volume, 1);
  Backend::SetInt("NoMusic", 1);
  Seconds(0.5);
  EXPECT_NEAR(m->volume, 0.5, 0.02);
  EXPECT_TRUE(m->playing());
  // Together with the half second before, this makes 1.05 seconds, just past the end of the fade.
  Seconds(0.55);
  EXPECT_FALSE(m->playing());
  Backend::DeleteKey("NoMusic");
  engine->Step(0.1);
  EXPECT_TRUE(m->playing());
  // The restart fades in from zero, so one step of 0.1 seconds gives 0.1.
  EXPECT_NEAR(m->volume, 0.1, 1e-4);
  StoryStandIn story;
  // A story presentation silences the music as well, without the NoMusic key.
  story.presentation = true;
  Seconds(1.2);
  EXPECT_FALSE(m->playing());
}

TEST_F(Startup, MusicOffFromTheStartNeverPlays) {
  prefs->SetInt("NoMusic", 1);
  LoadStartup();
  Seconds(1);
  EXPECT_FALSE(MusicSettingsCheck::instance->playing());
  // Stricter than the check before it: the music was not even started and then stopped.
  EXPECT_TRUE(audio->played.empty());
}

// The values stored before the service starts, where none leaves the key out, and whether that
// start must initialise notifications.
struct InitCase { std::optional<int> init; std::optional<int> lvl; bool initialised; };

TEST_F(Startup, NotificationsInitialiseAtStartAfterTheFirstLevel) {
  // A start initialises when an earlier run already did so or when Lvl has reached 2. Level 1
  // alone is not enough.
  const InitCase cases[] = {{{}, {}, false}, {{}, 1, false}, {{}, 2, true}, {1, {}, true}};
  for (const auto& c : cases) {
    NewProcess();
    prefs->DeleteAll();
    // DeleteAll has just removed the tutorial key, so it is stored again before the service
    // starts.
    TutorialDone();
    if (c.init) prefs->SetInt("NotificationsInit", *c.init);
    if (c.lvl) prefs->SetInt("Lvl", *c.lvl);
    // The notifications object outlives NewProcess and keeps counting, so each case compares the
    // difference.
    const int cancels = notes->cancels;
    Backend* b = MakeBackend();
    engine->Step(0.01);
    EXPECT_EQ(b->notificationsInitialized, c.initialised);
    EXPECT_EQ(prefs->GetInt("NotificationsInit", 0), c.initialised ? 1 : 0);
    // Each start cancels once, and initialising adds a second cancel.
    EXPECT_EQ(notes->cancels, cancels + (c.initialised ? 2 : 1));
  }
}

// No frame passes, so the start's own cancel is not counted. The first call cancels and the second
// changes nothing.
TEST_F(Startup, InitNotificationsCancelsOnlyOnce) {
  Backend* b = MakeBackend();
  const int cancels = notes->cancels;
  b->InitNotifications();
  b->InitNotifications();
  EXPECT_EQ(notes->cancels, cancels + 1);
  EXPECT_EQ(prefs->GetInt("NotificationsInit", 0), 1);
}

TEST_F(Startup, SendNotificationSchedulesAtADeviceMoment) {
  Backend::SendNotification(NotificationIcon::Event, device->Now().AddSeconds(120), "Full", "Go");
  // A moment already past is scheduled with delay 0 and not dropped.
  Backend::SendNotification(NotificationIcon::Clock, device->Now().AddSeconds(-5), "Past", "x");
  ASSERT_EQ(notes->scheduled.size(), 2u);
  EXPECT_NEAR(notes->scheduled[0].delaySeconds, 120, 1e-6);
  EXPECT_EQ(notes->scheduled[0].title, "Full");
  EXPECT_EQ(notes->scheduled[0].text, "Go");
  EXPECT_EQ(notes->scheduled[0].smallIcon, "Event");
  EXPECT_EQ(notes->scheduled[1].delaySeconds, 0);
  EXPECT_EQ(notes->scheduled[1].smallIcon, "Clock");
  Backend::CancelAllNotifications();
  EXPECT_TRUE(notes->scheduled.empty());
}

TEST_F(Startup, AnalyticsHookDoesNothingObservable) {
  // The counter is static and may already hold events from other tests, so the difference is
  // checked.
  const long before = GameEvents::count;
  TutorialDone();
  prefs->SetInt("Gems", 5);
  const auto stored = prefs->All();
  GameEvents::Event("spend_hard", "25", "energy");
  EXPECT_EQ(GameEvents::count, before + 1);
  EXPECT_EQ(GameEvents::last.param2, "energy");
  EXPECT_EQ(prefs->All().size(), stored.size());
  EXPECT_TRUE(web->log.empty());
  EXPECT_EQ(GameEvents::GetProgressPrefix(), "progress");
  EXPECT_EQ(GameEvents::GetProgressPrefix({{"x", "y"}}), "progress");
  // A non-empty board prefix selects "event_progress", and its own text does not appear in the
  // result.
  board.prefix = "fair";
  EXPECT_EQ(GameEvents::GetProgressPrefix(), "event_progress");
}

}  // namespace
}  // namespace mc::test
