// The desktop window: an SDL2 window showing the scene tree, with the mouse
// as the pointer and the keys the game reads.
//
// Input: the mouse position in canvas units (y up) and the left button go to
// Engine::input().SetPointer; Escape and the Android back key are the back
// key, Space is Space (typed instead while a text field has the focus, when
// SDL's text input is on and its text goes to Input::TypeText), Backspace
// and Return are those keys, F5 is F5 and also saves a screenshot
// "screenshot<stamp>.png" into the screenshots folder. F9 is the
// application's own (a bug report), never the game's. Closing the window
// quits; losing focus or minimising pauses the engine, coming back resumes it.
//
// Pacing: Present draws only a frame that differs from the one on the
// screen (the renderer's digest of what it would draw), and AwaitNextFrame
// ends each frame: right away after a frame shown with a working vsync, at
// the display's refresh rate otherwise, and, once nothing has been drawn
// anew and no input has come for a while, it blocks on SDL's events until
// the game's next timed routine is due, polling the game's frame-driven
// timers (a countdown label, an energy timer) a few times a second.
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/desktop/renderer.h"

namespace mc {

class Engine;

class DesktopWindow {
 public:
  struct Settings {
    int width = 540;  // a portrait window; the canvas scales into it
    int height = 960;
    bool vsync = true;
    std::string screenshotDir = "screenshots";
    Renderer::Settings renderer;
    // Whether losing focus pauses the engine (a replay plays on regardless).
    bool pauseEngine = true;
    // After this long with nothing drawn anew, no input and no press held,
    // the window idles: frames come only with events, when a timed routine
    // is due, or after `idlePoll` seconds (frame-driven timers and rules).
    double settleSeconds = 0.5;
    double idlePoll = 0.05;
  };

  DesktopWindow();
  explicit DesktopWindow(Settings settings);
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  // Opens the window and its renderer; false (logged) when there is no display.
  bool Open(const std::string& title);
  // Handles pending window events and hands input to the current engine.
  // False once the player closed the window.
  bool PumpEvents();
  // Draws the current engine's scenes and shows them, unless they would
  // draw exactly what is on the screen already (and nothing asks for a
  // redraw: the window shown again or resized, a screenshot, a notice).
  // True when it drew.
  bool Present();
  // Ends a frame: waits for the next one as described above. `wakeIn` is
  // how long the game itself has nothing due (Engine::SecondsToNextWake; 0
  // while something outside the tree is under way, such as a web request).
  // Returns early when an event comes.
  void AwaitNextFrame(double wakeIn);
  // The longest frame time the game should take for the coming frame: a
  // frame after an idle wait covers the whole wait, so that game time keeps
  // up with the clock; otherwise a stall is cut to 0.1 s.
  double longestFrame() const;
  // Seconds between two frames at the display's refresh rate.
  double framePeriod() const { return period_; }
  // Whether presenting waits for the display (checked while running: a
  // renderer that claims vsync but returns at once is paced by a timer).
  bool vsyncWorks() const { return vsyncWorks_; }
  // Whether the window idles now (frames only with events or due timers).
  bool idle() const { return idle_; }
  // Frames drawn and shown so far.
  long framesDrawn() const { return framesDrawn_; }
  // Draws the current frame and saves the window's pixels as a PNG.
  bool SaveScreenshot(const std::string& path);

  bool isOpen() const;
  bool quitRequested() const { return quit_; }
  bool paused() const { return paused_; }
  // SDL's id of the window (0 when closed), for events made by tests.
  unsigned windowId() const;
  // Where the last F5 screenshot went (empty before the first).
  const std::string& lastScreenshot() const { return lastShot_; }
  // Whether F9 was pressed since the last call.
  bool TakeReportKey();
  // Whether the player holds Space down now.
  bool spaceHeld() const;
  // Shows a message of the application's over the game for `seconds`.
  void ShowNotice(const std::string& text, double seconds);
  void SetTitle(const std::string& title);

 private:
  struct Impl;
  void UpdatePause();
  void SyncTextInput(Engine* engine);
  void SaveTimestampedShot();

  Settings settings_;
  std::unique_ptr<Impl> impl_;
  bool quit_ = false;
  bool focused_ = true, minimized_ = false, paused_ = false;
  bool held_ = false, releaseNext_ = false, shotPending_ = false, reportKey_ = false;
  std::string notice_;
  double noticeUntil_ = 0;  // SDL ticks in seconds
  // Pacing.
  using Clock = std::chrono::steady_clock;
  double period_ = 1.0 / 60;
  bool vsyncWorks_ = false;
  int quickPresents_ = 0;    // presents in a row that returned well within a period
  bool redraw_ = true;       // the next Present draws whatever the digest says
  bool drewThisFrame_ = false, inputThisFrame_ = false, idle_ = false;
  Clock::time_point frameStart_{}, lastChange_{}, lastPresent_{};
  double lastWait_ = 0;
  long framesDrawn_ = 0;
  float pointerX_ = 0, pointerY_ = 0;
  std::string lastShot_;
};

}  // namespace mc
