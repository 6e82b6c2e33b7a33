// Server time, the start-up sequence, scene changes through the service,
// pause and resume, and the loading overlay.
#include "engine/core/scene.h"
#include "game/services/loading.h"
#include "game/services/new_version.h"
#include "game/services/startup_scene.h"
#include "services_test_support.h"

namespace mc::test {
namespace {

// Must match the default timeBody of the fake server, since the tests compare the service's time
// with it.
constexpr std::int64_t kServerSeconds = 1766491200;  // 2025-12-23 12:00:00 UTC

class ServerTime : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    TutorialDone();
  }
  // "game" is the scene that the start-up sequence opens, and "event" is a second target for scene
  // changes. Both only count their loads.
  void RegisterScenes(SceneManager& scenes) override {
    scenes.Register("startup", [](Scene& s) { BuildStartupScene(s); });
    scenes.Register("game", [this](Scene&) { ++gameLoads; });
    scenes.Register("event", [this](Scene&) { ++eventLoads; });
  }
  void LoadStartup() { engine->scenes().LoadScene("startup"); }
  int gameLoads = 0, eventLoads = 0;
};

TEST_F(ServerTime, FirstTimeArrivesAfterASecondAndLoadsTheGame) {
  Backend* b = MakeBackend();
  EXPECT_FALSE(Backend::timeRecieved());
  // 60 frames of 1/60 s come to one second and no more, so no request may be out yet. Three more
  // frames cover the request and its reply.
  Frames(60);  // the fetch waits until more than a second has passed
  EXPECT_EQ(server.timeRequests, 0);
  Frames(3);
  EXPECT_EQ(server.timeRequests, 1);
  EXPECT_TRUE(Backend::timeRecieved());
  EXPECT_TRUE(Log::Contains("Server time 2025-12-23 12:00:00"));
  Frames(3);
  EXPECT_EQ(gameLoads, 1);
  EXPECT_FALSE(Backend::startScene);
  EXPECT_FALSE(b->loading);
  // Game time runs on with the device clock.
  Seconds(10);
  // Ten seconds plus the few frames since the reply give about 10.1, and the tolerance covers when
  // exactly the reply came in.
  EXPECT_NEAR(Backend::currentTime().SecondsSince(Backend::UnixTimeStampToDateTime(kServerSeconds)),
              10.1, 0.1);
  EXPECT_EQ(Backend::currentTime().Kind(), DateTimeKind::Utc);
  // Between fetches the game time is the server time plus what the device clock has moved, so an
  // hour on that clock shows up in full: 10.1 becomes 3610.1. The step of 0.0 runs a frame without
  // adding time.
  device->clockOffset = 3600;  // the player moves the device clock
  engine->Step(0.0);
  EXPECT_NEAR(Backend::currentTime().SecondsSince(Backend::UnixTimeStampToDateTime(kServerSeconds)),
              3610.1, 0.1);
}

// With no service object currentTime falls back to the device clock, and timeRecieved stays false
// to tell the two apart.
TEST_F(ServerTime, WithoutServiceObjectTimeIsTheDeviceClock) {
  EXPECT_FALSE(Backend::timeRecieved());
  EXPECT_EQ(Backend::currentTime(), device->Now());
}

TEST_F(ServerTime, WrongRepliesAreRetriedAndKeepTheOverlay) {
  struct Case { const char* body; int status; bool down; };
  // The whole first non-empty line must be a number, so "12.5" and trailing letters fail. The
  // twenty nines do not fit into 64 bits. 400000000000 seconds fit but lie beyond the year 9999.
  const Case cases[] = {
      {"abc", 200, false},           {"", 200, false},
      {"\n \r\n", 200, false},       {"12.5", 200, false},
      {"1766491200abc", 200, false}, {"99999999999999999999", 200, false},
      {"400000000000", 200, false},  // past the last representable year
      {"1766491200", 500, false},    // an error page is no time, whatever it says
      {"1766491200", 404, false},    {"1766491200", 200, true},
  };
  for (const auto& c : cases) {
    NewProcess();
    // The prefs survive NewProcess, and the accepted reply at the end of each round writes
    // GameStart, which would spoil the check in the next one.
    prefs->DeleteKey("GameStart");
    LoadStartup();
    // Set after loading the scene but before any frame, so even the first request meets the bad
    // reply.
    server.timeBody = c.body;
    server.timeStatus = c.status;
    server.timeDown = c.down;
    server.timeRequests = 0;
    Log::ClearCaptured();
    Seconds(3);
    EXPECT_FALSE(Backend::timeRecieved()) << c.body << " " << c.status;
    // The first request takes over a second, so more than ten within three seconds means that
    // retries do not wait a full second each. That is also why three frames are enough for the
    // recovery below.
    EXPECT_GT(server.timeRequests, 10) << c.body;  // asked again each time
    EXPECT_TRUE(Loading::Visible());
    // The format message belongs to replies that arrived with status 200. Network and HTTP errors
    // are retried without reading the body as a time.
    if (!c.down && c.status == 200) {
      EXPECT_TRUE(Log::Contains(std::string("Wrong time format: ") + c.body)) << c.body;
    }
    EXPECT_FALSE(prefs->HasKey("GameStart"));
    server.timeBody = "1766491200";
    server.timeStatus = 200;
    server.timeDown = false;
    Frames(3);
    EXPECT_TRUE(Backend::timeRecieved()) << c.body;
  }
}

// Empty lines before the number are skipped, blanks and "\r" around it are trimmed, and later
// lines are ignored. The last two values do not fit a signed 32-bit integer.
TEST_F(ServerTime, AcceptedReplyForms) {
  struct Case { const char* body; std::int64_t seconds; };
  const Case cases[] = {
      {"1766491200", 1766491200},
      {"1766491200\r\n", 1766491200},
      {"\n\n  1766491200 \nignored", 1766491200},
      {"2208988800", 2208988800},  // 2040-01-01: past the 32-bit range
      {"4102444800", 4102444800},  // 2100-01-01
  };
  for (const auto& c : cases) {
    NewProcess();
    prefs->DeleteKey("GameStart");
    server.timeBody = c.body;
    Backend* b = MakeBackend();
    Frames(63);
    ASSERT_TRUE(Backend::timeRecieved()) << c.body;
    EXPECT_EQ(b->serverTime, Backend::UnixTimeStampToDateTime(static_cast<double>(c.seconds)));
  }
}

// The stamp keeps the kind as well as the moment, so it reads back as UTC. A later fetch moves
// serverTime, but GameStart, once stored, stays as it was.
TEST_F(ServerTime, GameStartIsWrittenOnceAsStamp) {
  StartedBackend();
  const std::string first = prefs->GetString("GameStart", "");
  auto stamp = DateTime::ParseStamp(first);
  ASSERT_TRUE(stamp);
  EXPECT_EQ(*stamp, Backend::UnixTimeStampToDateTime(kServerSeconds));
  EXPECT_EQ(stamp->Kind(), DateTimeKind::Utc);
  EXPECT_TRUE(Backend::playerPrefs->Has("GameStart"));
  server.timeBody = "1800000000";
  // The scene change is used here to make the service fetch the new time.
  Backend::LoadScene("event");
  Seconds(3);
  EXPECT_EQ(Backend::instance->serverTime, Backend::UnixTimeStampToDateTime(1800000000));
  EXPECT_EQ(prefs->GetString("GameStart", ""), first);
}

// LoadScene drops the server time at once and holds the scene back for a second: nothing at 0.9 s,
// loaded by 1.1 s. The new time is fetched once, and its arrival must not open the "game" scene
// again.
TEST_F(ServerTime, LoadSceneRefetchesTimeAndLoadsAfterASecond) {
  Backend* b = StartedBackend();
  ASSERT_EQ(gameLoads, 1);
  const int timeRequests = server.timeRequests;
  Backend::LoadScene("event");
  EXPECT_FALSE(Backend::timeRecieved());
  Seconds(0.9);
  EXPECT_EQ(eventLoads, 0);
  Seconds(0.2);
  EXPECT_EQ(eventLoads, 1);
  Frames(1);
  EXPECT_FALSE(b->loading);
  Seconds(1);
  EXPECT_EQ(server.timeRequests, timeRequests + 1);
  EXPECT_TRUE(Backend::timeRecieved());
  EXPECT_EQ(gameLoads, 1);  // a later time reply never restarts the start-up sequence
  EXPECT_EQ(Backend::instance.get(), b);  // the service survives the scene change
}

// Nothing is there to hold the change back, so the scene loads with the next step.
TEST_F(ServerTime, LoadSceneWithoutServiceLoadsDirectly) {
  Backend::LoadScene("event");
  engine->Step(0.01);
  EXPECT_EQ(eventLoads, 1);
}

// Pausing only sets prevPause and leaves scheduled notifications alone. Resuming cancels them, and
// drops the server time for a new fetch only when CheckTimeOnPause is set.
TEST_F(ServerTime, ResumeCancelsNotificationsAndRefetchesWhenConfigured) {
  for (bool checkOnPause : {false, true}) {
    NewProcess();
    Backend* b = StartedBackend();
    Backend::CheckTimeOnPause = checkOnPause;
    notes->Schedule({120, "t", "x", "Event"});
    const int cancels = notes->cancels;
    engine->SetPaused(true);
    EXPECT_TRUE(b->prevPause);
    EXPECT_EQ(notes->scheduled.size(), 1u);
    engine->SetPaused(false);
    EXPECT_TRUE(notes->scheduled.empty());
    EXPECT_EQ(notes->cancels, cancels + 1);
    EXPECT_FALSE(b->prevPause);
    EXPECT_EQ(Backend::timeRecieved(), !checkOnPause);
    // Long enough for the fetch, which waits over a second. Without CheckTimeOnPause the time was
    // not dropped and is simply still there.
    Seconds(1.2);
    EXPECT_TRUE(Backend::timeRecieved());
  }
}

TEST_F(ServerTime, StartupScreensGateTheFirstScene) {
  LoadStartup();
  // 9.0 is above the running 1.4, so the update window opens and holds the start-up sequence even
  // though the server time has arrived.
  NewVersion::instance->minimumVersion = "9.0";  // this device runs 1.4
  Seconds(3);
  EXPECT_TRUE(Backend::timeRecieved());
  EXPECT_TRUE(NewVersion::instance->shown());
  EXPECT_EQ(gameLoads, 0);
  EXPECT_TRUE(Loading::Visible());  // the overlay waits for the window too
  // The button opens the store page and then quits, so the game scene is not reached from here.
  NewVersion::instance->updateButton->Click();
  EXPECT_EQ(device->opened, std::vector<std::string>{NewVersion::storeUrl()});
  EXPECT_TRUE(device->quit);
}

}  // namespace
}  // namespace mc::test
