// The game's canvas in the page: SDL2 (built for the browser) drawing the
// scene tree with the desktop's renderer, and the page's touch, mouse and
// keys handed to the engine.
//
// Input: each finger on the canvas is a touch of Engine::input() (its id and
// position in canvas units); the first finger is also the pointer, so a tap
// or a drag works wherever the mouse does, and two fingers pinch the location
// camera. The mouse events browsers make up from touches are dropped, so a
// touch counts once. The mouse is the pointer as on the desktop, its wheel
// zooms, Escape is the back key, Space is Space. The canvas fills the page in
// the game's portrait shape (its size is set by the page's style, and SDL
// follows it); its pixels follow the device's pixel ratio.
// A hidden or minimised page pauses the engine.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/core/vec.h"
#include "engine/desktop/renderer.h"

namespace mc {

class Engine;

class WebWindow {
 public:
  struct Settings {
    // The page's canvas element is "#canvas" (SDL's choice in the browser).
    Renderer::Settings renderer;
  };

  explicit WebWindow(Settings settings);
  ~WebWindow();
  WebWindow(const WebWindow&) = delete;
  WebWindow& operator=(const WebWindow&) = delete;

  // Opens SDL's window on the canvas and its renderer; false (logged) on failure.
  bool Open(const std::string& title);
  // Handles pending events and hands input to the current engine.
  void PumpEvents();
  // Draws the current engine's scenes and shows them.
  void Present();

  bool isOpen() const;
  bool paused() const { return paused_; }
  // Fingers down now (for the page's tests and the audio unlock).
  int fingers() const { return static_cast<int>(fingers_.size()); }
  // The renderer's name (for the log and the page's tests).
  const std::string& rendererName() const { return rendererName_; }

 private:
  struct Impl;
  Vec3 ToCanvas(float windowX, float windowY) const;
  Vec3 FingerToCanvas(float fx, float fy) const;
  void UpdatePause();

  Settings settings_;
  std::unique_ptr<Impl> impl_;
  std::map<long long, Vec3> fingers_;  // SDL finger id -> canvas position
  std::map<long long, int> fingerIds_; // SDL finger id -> the game's finger id
  int nextFingerId_ = 0;
  bool hidden_ = false, paused_ = false;
  bool held_ = false, releaseNext_ = false;
  float pointerX_ = 0, pointerY_ = 0;
  std::string rendererName_;
};

}  // namespace mc
