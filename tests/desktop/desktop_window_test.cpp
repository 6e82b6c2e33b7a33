// The window on SDL's dummy video driver: events made here go through SDL's
// own queue, so mouse coordinates are scaled by the renderer exactly as a
// real window's are.
#include "engine/desktop/desktop_window.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <limits>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/ui/ui.h"
#include "tests/desktop/test_util.h"

namespace mc {
namespace {

// Drives a DesktopWindow and an Engine together: hand-made SDL events go in, and the tests check
// the input, pause state, pictures and drawn frames that come out. SetUp loads a scene with one
// red square, which also carries a probe that records pause callbacks. The event helpers only push
// onto SDL's queue, so nothing reaches the engine before the window is pumped; Frame does that and
// then steps the engine. Drawing is separate: a test that needs it calls Present or SaveScreenshot
// itself. Two tests swap the window for one with other settings while engine and scene stay.
class PauseProbe : public ComponentOf<PauseProbe> {
 public:
  std::vector<bool> calls;
  void OnApplicationPause(bool paused) override { calls.push_back(paused); }
};

// Members are destroyed in reverse order: the window first, then the engine, and last the
// temporary folder that the screenshots go to.
struct WindowFixture : ::testing::Test {
  test::TempDir dir;
  Engine engine;
  PauseProbe* probe = nullptr;
  std::unique_ptr<DesktopWindow> window;

  void SetUp() override {
    engine.scenes().Register("main", [this](Scene&) {
      GameObject* o = GameObject::Create("red");
      // The middle of the canvas, which is pixel (270, 480) in the half-size window; the
      // screenshot test looks for red there.
      o->localPosition = {540, 960};
      o->AddComponent<RectTransform>()->size = {400, 400};
      o->AddComponent<Image>()->color = Color::Red();
      probe = o->AddComponent<PauseProbe>();
    });
    // The loader above sets probe, so the scene has to be loaded before SetUp clears the probe's
    // calls at its end.
    engine.scenes().LoadScene("main");
    DesktopWindow::Settings s;
    s.vsync = false;
    s.screenshotDir = dir / "shots";
    window = std::make_unique<DesktopWindow>(s);
    ASSERT_TRUE(window->Open("mergecase test"));
    Frame();  // whatever SDL queued on opening
    // Opening may already have caused pause calls. Dropping them lets the pause test compare the
    // whole list, not just its tail.
    probe->calls.clear();
  }

  // Pumping comes first, so events pushed before the call count in this very step. The result of
  // PumpEvents is dropped here; the closing test calls it directly to see it.
  void Frame() {
    window->PumpEvents();
    engine.Step(1.0 / 60);
  }

  // Takes window pixels, y down from the top. A type other than SDL_MOUSEMOTION is filled in as a
  // left button event, because motion and button data are different members of the SDL_Event
  // union.
  void Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      // The id is asked for at each call, not stored, because some tests replace the window.
      e.motion.windowID = window->windowId();
      e.motion.x = x;
      e.motion.y = y;
      // No button is marked as down here, yet a drag must still read as held: that state has to
      // come from the button events.
      e.motion.state = 0;
    } else {
      e.button.windowID = window->windowId();
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.x = x;
      e.button.y = y;
    }
    SDL_PushEvent(&e);
  }

  // Sends a press without a release; the zeroed repeat field makes it a fresh press, not an
  // auto-repeat.
  void Key(SDL_Keycode k) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = window->windowId();
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = k;
    SDL_PushEvent(&e);
  }

  void WindowEvent(SDL_WindowEventID what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window->windowId();
    e.window.event = what;
    SDL_PushEvent(&e);
  }
};

TEST_F(WindowFixture, MouseBecomesThePointerInCanvasUnits) {
  // The 540 x 960 window shows the 1080 x 1920 canvas at half size, y up.
  Mouse(SDL_MOUSEBUTTONDOWN, 270, 240);
  Frame();
  Input& in = engine.input();
  EXPECT_TRUE(in.pressedThisFrame());
  EXPECT_TRUE(in.held());
  // x is 270 * 2 = 540 and y is (960 - 240) * 2 = 1440. The motion below gives 100 * 2 = 200 and
  // (960 - 900) * 2 = 120.
  EXPECT_EQ(in.pointer(), Vec3(540, 1440, 0));

  Mouse(SDL_MOUSEMOTION, 100, 900);
  Frame();
  EXPECT_TRUE(in.held());
  EXPECT_FALSE(in.pressedThisFrame());
  EXPECT_EQ(in.pointer(), Vec3(200, 120, 0));

  Mouse(SDL_MOUSEBUTTONUP, 100, 900);
  Frame();
  EXPECT_TRUE(in.releasedThisFrame());
  EXPECT_FALSE(in.held());
}

TEST_F(WindowFixture, PressAndReleaseInOneFrameIsStillAClick) {
  Mouse(SDL_MOUSEBUTTONDOWN, 270, 480);
  Mouse(SDL_MOUSEBUTTONUP, 270, 480);
  Frame();
  EXPECT_TRUE(engine.input().pressedThisFrame());
  // Nothing new is queued: the release from the first pump was held back to this frame, so the
  // game sees press and release in separate steps.
  Frame();
  EXPECT_TRUE(engine.input().releasedThisFrame());
  EXPECT_EQ(engine.input().pointer(), Vec3(540, 960, 0));
}

TEST_F(WindowFixture, KeysReachTheGame) {
  Key(SDLK_ESCAPE);
  Key(SDLK_SPACE);
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
  EXPECT_TRUE(Input::GetKeyDown(Key::Space));
  EXPECT_FALSE(Input::GetKeyDown(Key::F5));
  Frame();
  EXPECT_FALSE(Input::GetKeyDown(Key::Escape)) << "a key counts in one frame only";
  // The earlier Escape has lapsed by now, so only the back key can make the next check pass.
  Key(SDLK_AC_BACK);
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(Key::Escape)) << "the Android back key is the back key";
}

TEST_F(WindowFixture, F5SavesATimestampedScreenshot) {
  Key(SDLK_F5);
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(Key::F5));
  window->Present();
  const std::string shot = window->lastScreenshot();
  ASSERT_FALSE(shot.empty());
  const std::string name = std::filesystem::path(shot).filename().string();
  EXPECT_EQ(name.rfind("screenshot", 0), 0u) << name;
  EXPECT_EQ(name.substr(name.size() - 4), ".png");
  EXPECT_TRUE(std::filesystem::exists(shot));
}

TEST_F(WindowFixture, ScreenshotShowsTheScene) {
  const std::string file = dir / "window.png";
  ASSERT_TRUE(window->SaveScreenshot(file));
  SDL_Surface* s = IMG_Load(file.c_str());
  ASSERT_NE(s, nullptr);
  // RGBA32 puts the bytes in memory as R, G, B, A on any byte order, which the lambda below relies
  // on.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  ASSERT_NE(rgba, nullptr);
  EXPECT_EQ(rgba->w, 540);
  EXPECT_EQ(rgba->h, 960);
  auto at = [&](int x, int y) {
    // Rows may be padded, so the row offset uses pitch and not w * 4.
    const auto* p = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  EXPECT_EQ(at(270, 480), (std::array<int, 3>{255, 0, 0})) << "the red square in the middle";
  EXPECT_EQ(at(20, 20), (std::array<int, 3>{0, 0, 0}));
  SDL_FreeSurface(rgba);
  window->Present();  // the window still draws after a screenshot
}

TEST_F(WindowFixture, LosingFocusOrMinimisingPausesOnce) {
  WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  Frame();
  EXPECT_TRUE(engine.paused());
  WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  Frame();
  WindowEvent(SDL_WINDOWEVENT_RESTORED);
  Frame();
  EXPECT_TRUE(engine.paused()) << "restored but still without focus";
  WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  Frame();
  EXPECT_FALSE(engine.paused());
  EXPECT_EQ(probe->calls, (std::vector<bool>{true, false}));

  // Focus is held this time, so minimising alone has to pause and restoring alone has to resume.
  WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  Frame();
  WindowEvent(SDL_WINDOWEVENT_RESTORED);
  Frame();
  EXPECT_EQ(probe->calls, (std::vector<bool>{true, false, true, false}));
}

TEST_F(WindowFixture, F9IsTheApplicationsBugReportKey) {
  EXPECT_FALSE(window->TakeReportKey());
  Key(SDLK_F9);
  Frame();
  EXPECT_TRUE(window->TakeReportKey());
  EXPECT_FALSE(window->TakeReportKey()) << "one press, one report";
  for (int k = 0; k < static_cast<int>(mc::Key::Count); ++k)
    EXPECT_FALSE(Input::GetKey(static_cast<mc::Key>(k))) << "F9 reaches no key of the game";
  // Its notice is drawn over the game for a while; the window goes on drawing.
  window->ShowNotice("Bug report saved in /tmp:\nreport.mcreplay", 5);
  window->Present();
  window->Present();
}

TEST_F(WindowFixture, AWindowThatDoesNotPauseLeavesTheEngineRunning) {
  // Destroys the old window before the new one is made; plain assignment would destroy it only
  // after the new one was constructed.
  window.reset();
  DesktopWindow::Settings s;
  s.vsync = false;
  s.pauseEngine = false;
  window = std::make_unique<DesktopWindow>(s);
  ASSERT_TRUE(window->Open("mergecase replay"));
  Frame();
  WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  Frame();
  // The window still tracks its own paused state; pauseEngine = false only keeps it from the
  // engine and so from the probe.
  EXPECT_TRUE(window->paused());
  EXPECT_FALSE(engine.paused()) << "a replay plays on without focus";
  EXPECT_TRUE(probe->calls.empty());
}

TEST_F(WindowFixture, AStillFrameIsNotDrawnAgainAndTheWindowThenWaitsForEvents) {
  window.reset();
  DesktopWindow::Settings s;
  s.vsync = false;
  s.settleSeconds = 0.05;
  s.idlePoll = 0.3;
  window = std::make_unique<DesktopWindow>(s);
  ASSERT_TRUE(window->Open("mergecase test"));
  using Clock = std::chrono::steady_clock;
  // Runs one turn of a main loop and returns whether Present drew, with the seconds spent in
  // AwaitNextFrame alone. wakeIn is the time until the next timed routine; infinity means none is
  // due.
  auto frame = [&](double wakeIn) {
    window->PumpEvents();
    engine.Step(1.0 / 60);
    const bool drew = window->Present();
    const auto t0 = Clock::now();
    window->AwaitNextFrame(wakeIn);
    return std::make_pair(drew, std::chrono::duration<double>(Clock::now() - t0).count());
  };
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(frame(inf).first) << "the first frame is drawn";
  EXPECT_FALSE(frame(inf).first) << "the same frame again is not";
  // Frames keep to the display's rate until the picture has stood still a while.
  const auto settled = Clock::now() + std::chrono::milliseconds(200);
  while (Clock::now() < settled && !window->idle()) frame(inf);
  // The loop above also ends at its 200 ms limit, so idleness is asserted before the timings that
  // depend on it.
  ASSERT_TRUE(window->idle());
  EXPECT_GT(frame(inf).second, 0.2) << "idle: a frame only every idlePoll seconds";
  EXPECT_LT(frame(0.01).second, 0.15) << "a timed routine due soon ends the wait";
  // An event ends the wait at once, and input counts as activity.
  Mouse(SDL_MOUSEMOTION, 10, 10);
  // The motion is already queued, so the pump inside frame takes it in before the wait is timed.
  const auto [drew, waited] = frame(inf);
  EXPECT_FALSE(drew) << "a pointer moving over nothing changes nothing on the screen";
  EXPECT_LT(waited, 0.15);
  EXPECT_FALSE(window->idle());
  // Anything that changes what is drawn is drawn (and is not idle).
  GameObject::Find("red")->GetComponent<Image>()->color = Color(0, 0, 1);
  EXPECT_TRUE(frame(inf).first);
  EXPECT_FALSE(window->idle());
  // Shown again after being covered: drawn again although nothing changed.
  WindowEvent(SDL_WINDOWEVENT_EXPOSED);
  EXPECT_TRUE(frame(inf).first);
  // A notice of the application's is drawn, and drawn away when it ends.
  window->ShowNotice("saved", 0.05);
  EXPECT_TRUE(frame(inf).first);
  // 80 ms outlasts the notice's 50 ms, so the next frame has to draw the picture without it.
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  EXPECT_TRUE(frame(inf).first);
  EXPECT_GT(window->longestFrame(), 0.09);
}

TEST_F(WindowFixture, ClosingTheWindowQuits) {
  EXPECT_TRUE(window->PumpEvents());
  WindowEvent(SDL_WINDOWEVENT_CLOSE);
  EXPECT_FALSE(window->PumpEvents());
  EXPECT_TRUE(window->quitRequested());
}

}  // namespace
}  // namespace mc
