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
#pragma once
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
  // Draws the current engine's scenes and shows them.
  void Present();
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
  float pointerX_ = 0, pointerY_ = 0;
  std::string lastShot_;
};

}  // namespace mc
