// SDL2 window, events and presentation.
#include "engine/desktop/desktop_window.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/desktop/desktop_device.h"
#include "engine/desktop/sdl_handles.h"
#include "engine/desktop/sdl_keys.h"

namespace mc {

struct DesktopWindow::Impl {
  bool video = false;
  sdl::Window window;
  sdl::RendererPtr sdl;
  std::unique_ptr<Renderer> renderer;
  // The frame as last drawn, at the window's size in pixels.
  sdl::Texture canvas;
  int canvasW = 0, canvasH = 0;
  bool canvasUsable = true;

  ~Impl() {
    renderer.reset();
    canvas.reset();
    sdl.reset();
    window.reset();
    if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
};

DesktopWindow::DesktopWindow() : DesktopWindow(Settings{}) {}

DesktopWindow::DesktopWindow(Settings settings)
    : settings_(std::move(settings)), impl_(std::make_unique<Impl>()) {}

DesktopWindow::~DesktopWindow() = default;

// The Renderer is created last in Open, so having one means the window and the SDL renderer exist
// too.
bool DesktopWindow::isOpen() const { return impl_->renderer != nullptr; }

unsigned DesktopWindow::windowId() const {
  return impl_->window ? SDL_GetWindowID(impl_->window.get()) : 0;
}

bool DesktopWindow::Open(const std::string& title) {
  if (isOpen()) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Error(std::string("Window: no display: ") + SDL_GetError());
    return false;
  }
  impl_->video = true;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  impl_->window.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED,
                                       SDL_WINDOWPOS_CENTERED, settings_.width, settings_.height,
                                       SDL_WINDOW_RESIZABLE));
  if (!impl_->window) {
    Log::Error(std::string("Window: cannot open: ") + SDL_GetError());
    return false;
  }
  Uint32 flags = SDL_RENDERER_ACCELERATED | (settings_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
  impl_->sdl.reset(SDL_CreateRenderer(impl_->window.get(), -1, flags));
  if (!impl_->sdl) impl_->sdl.reset(SDL_CreateRenderer(impl_->window.get(), -1, SDL_RENDERER_SOFTWARE));
  if (!impl_->sdl) {
    Log::Error(std::string("Window: no renderer: ") + SDL_GetError());
    return false;
  }
  impl_->renderer = std::make_unique<Renderer>(impl_->sdl.get(), settings_.renderer);
  impl_->canvasUsable = SDL_RenderTargetSupported(impl_->sdl.get()) == SDL_TRUE;
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(impl_->sdl.get(), &info);
  // Frames go at the display's refresh rate: presenting waits for it when
  // the renderer offers vsync, a timer keeps to it otherwise.
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(impl_->window.get());
  const int hz = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
  period_ = 1.0 / (hz >= 20 && hz <= 1000 ? hz : 60);
  vsyncWorks_ = settings_.vsync && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  redraw_ = true;
  frameStart_ = lastChange_ = lastPresent_ = Clock::now();
  Log::Info(std::string("Window open (") + SDL_GetCurrentVideoDriver() + ", " +
            (info.name ? info.name : "?") + ", " + std::to_string(static_cast<int>(std::lround(1 / period_))) +
            " Hz, " + (vsyncWorks_ ? "vsync" : "frame timer") + ")");
  return true;
}

void DesktopWindow::SyncTextInput(Engine* engine) {
  // SDL starts with text input on; the game turns it on only while a text
  // field has the focus (phones show their keyboard for it).
  const bool want = engine && engine->input().textInputWanted();
  // Compares with SDL's real state, so start and stop are called only on a change.
  if (want != (SDL_IsTextInputActive() == SDL_TRUE)) {
    if (want) {
      SDL_StartTextInput();
    } else {
      SDL_StopTextInput();
    }
  }
}

void DesktopWindow::UpdatePause() {
  bool want = minimized_ || !focused_;
  if (want == paused_) return;
  paused_ = want;
  if (!settings_.pauseEngine) return;
  if (Engine* e = Engine::CurrentOrNull()) e->SetPaused(want);
}

bool DesktopWindow::TakeReportKey() {
  const bool pressed = reportKey_;
  reportKey_ = false;
  return pressed;
}

bool DesktopWindow::spaceHeld() const {
  if (!isOpen()) return false;
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  return keys && keys[SDL_SCANCODE_SPACE];
}

void DesktopWindow::SetTitle(const std::string& title) {
  if (impl_->window) SDL_SetWindowTitle(impl_->window.get(), title.c_str());
}

void DesktopWindow::ShowNotice(const std::string& text, double seconds) {
  notice_ = text;
  redraw_ = true;
  noticeUntil_ = static_cast<double>(SDL_GetTicks64()) / 1000.0 + seconds;
}

bool DesktopWindow::PumpEvents() {
  if (!isOpen()) return !quit_;
  // A press and release within one frame still reach the game as a click:
  // the release is held back to the next frame.
  if (releaseNext_) {
    held_ = false;
    releaseNext_ = false;
  }
  bool pressedNow = false;
  Engine* engine = Engine::CurrentOrNull();
  frameStart_ = Clock::now();
  drewThisFrame_ = false;
  inputThisFrame_ = false;
  // SDL's wait for events (AwaitNextFrame) leaves a mark in the queue that
  // would end this loop before the events that came during the wait.
  SDL_FlushEvent(SDL_POLLSENTINEL);
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    // Whatever comes from the player or the window system gets frames at
    // the display's rate for a while (a hover, a drag, a key held).
    inputThisFrame_ = true;
    switch (ev.type) {
      case SDL_QUIT: quit_ = true; break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET: redraw_ = true; break;
      case SDL_WINDOWEVENT:
        switch (ev.window.event) {
          // What the window showed may be gone: it is drawn again.
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESIZED: redraw_ = true; break;
          case SDL_WINDOWEVENT_CLOSE: quit_ = true; break;
          case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN: minimized_ = true; break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
          case SDL_WINDOWEVENT_SHOWN:
            minimized_ = false;
            redraw_ = true;
            break;
          default: break;
        }
        break;
      case SDL_APP_WILLENTERBACKGROUND: minimized_ = true; break;
      case SDL_APP_DIDENTERFOREGROUND: minimized_ = false; break;
      // The renderer has already turned mouse coordinates into canvas units (y down).
      case SDL_MOUSEMOTION:
        pointerX_ = static_cast<float>(ev.motion.x);
        pointerY_ = static_cast<float>(Screen::height - ev.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (ev.button.button != SDL_BUTTON_LEFT) break;
        pointerX_ = static_cast<float>(ev.button.x);
        pointerY_ = static_cast<float>(Screen::height - ev.button.y);
        held_ = true;
        releaseNext_ = false;
        pressedNow = true;
        break;
      case SDL_MOUSEBUTTONUP:
        if (ev.button.button != SDL_BUTTON_LEFT) break;
        pointerX_ = static_cast<float>(ev.button.x);
        pointerY_ = static_cast<float>(Screen::height - ev.button.y);
        if (pressedNow) {
          releaseNext_ = true;
        } else {
          held_ = false;
        }
        break;
      case SDL_MOUSEWHEEL:
        if (engine) engine->input().AddScroll(static_cast<float>(ev.wheel.y));
        break;
      case SDL_TEXTINPUT:
        if (engine && engine->input().textInputWanted()) engine->input().TypeText(ev.text.text);
        break;
      case SDL_KEYDOWN: {
        if (!engine) break;
        PassKeyDown(engine->input(), ev.key);
        if (ev.key.repeat) break;
        const SDL_Keycode k = ev.key.keysym.sym;
        if (k == SDLK_F9) reportKey_ = true;
        if (k == SDLK_F5) {
          engine->input().PressKey(Key::F5);
          shotPending_ = true;
        }
        break;
      }
      case SDL_KEYUP:
        if (engine && ev.key.keysym.sym == SDLK_SPACE) engine->input().SetKeyHeld(Key::Space, false);
        break;
      default: break;
    }
  }
  if (engine) engine->input().SetPointer(Vec3{pointerX_, pointerY_, 0}, held_);
  SyncTextInput(engine);
  UpdatePause();
  return !quit_;
}

bool DesktopWindow::Present() {
  if (!isOpen()) return false;
  if (!notice_.empty() && static_cast<double>(SDL_GetTicks64()) / 1000.0 >= noticeUntil_) {
    notice_.clear();
    redraw_ = true;
  }
  SDL_Renderer* r = impl_->sdl.get();
  Renderer& renderer = *impl_->renderer;
  Renderer::Changes changes = renderer.Compare();
  if (!changes.any && !redraw_ && !shotPending_) return false;
  if (shotPending_) {
    shotPending_ = false;
    SaveTimestampedShot();
  }
  // The frame is kept in a texture of the window's size, so that a frame
  // in which little moved draws only that part again; the texture is then
  // shown whole.
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(r, &w, &h);
  if (impl_->canvasUsable && (!impl_->canvas || impl_->canvasW != w || impl_->canvasH != h)) {
    impl_->canvas.reset(w > 0 && h > 0 ? SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h)
                                       : nullptr);
    impl_->canvasW = w;
    impl_->canvasH = h;
    impl_->canvasUsable = impl_->canvas != nullptr;
    // Shown pixel for pixel over what was there: no blending, no smoothing.
    if (impl_->canvas) {
      SDL_SetTextureBlendMode(impl_->canvas.get(), SDL_BLENDMODE_NONE);
      SDL_SetTextureScaleMode(impl_->canvas.get(), SDL_ScaleModeNearest);
    }
    if (!impl_->canvasUsable) Log::Info("Window: no target texture; every frame is drawn whole");
    renderer.ForgetShown();
    changes = renderer.Compare();
  }
  if (redraw_) changes.whole = changes.any = true;
  if (impl_->canvasUsable && SDL_SetRenderTarget(r, impl_->canvas.get()) == 0) {
    SDL_RenderSetLogicalSize(r, Screen::width, Screen::height);
    renderer.DrawChanges(changes);
    SDL_SetRenderTarget(r, nullptr);
    SDL_RenderSetLogicalSize(r, 0, 0);
    SDL_RenderSetScale(r, 1, 1);
    SDL_RenderCopy(r, impl_->canvas.get(), nullptr, nullptr);
    SDL_RenderSetLogicalSize(r, Screen::width, Screen::height);
  } else {
    changes.whole = changes.any = true;
    renderer.DrawChanges(changes);
  }
  if (!notice_.empty()) renderer.DrawNotice(notice_);
  SDL_RenderPresent(impl_->sdl.get());
  const auto now = Clock::now();
  // A renderer that claims vsync but whose presents follow each other much
  // faster than the display refreshes does not wait for it: a timer paces
  // its frames instead.
  if (vsyncWorks_ && lastWait_ <= 0) {
    const double since = std::chrono::duration<double>(now - lastPresent_).count();
    quickPresents_ = since < period_ / 2 ? quickPresents_ + 1 : 0;
    if (quickPresents_ >= 20) {
      vsyncWorks_ = false;
      Log::Info("Window: presenting does not wait for the display; a frame timer paces the frames");
    }
  }
  lastPresent_ = now;
  redraw_ = false;
  drewThisFrame_ = true;
  ++framesDrawn_;
  return true;
}

void DesktopWindow::AwaitNextFrame(double wakeIn) {
  if (!isOpen()) return;
  const auto now = Clock::now();
  if (drewThisFrame_ || inputThisFrame_ || held_ || redraw_ || shotPending_) lastChange_ = now;
  const double sinceChange = std::chrono::duration<double>(now - lastChange_).count();
  idle_ = !(wakeIn <= 0) && sinceChange >= settings_.settleSeconds;
  // The rest of this frame's period; nothing when presenting has waited.
  double wait = drewThisFrame_ && vsyncWorks_
                    ? 0
                    : period_ - std::chrono::duration<double>(now - frameStart_).count();
  if (idle_) {
    double until = std::min(wakeIn, settings_.idlePoll);
    // A notice of the application's goes when its time is up.
    if (!notice_.empty())
      until = std::min(until, noticeUntil_ - static_cast<double>(SDL_GetTicks64()) / 1000.0);
    wait = std::max(wait, until);
  }
  lastWait_ = std::max(wait, 0.0);
  // SDL's wait ends with the first event (left in the queue for PumpEvents).
  const auto end = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(lastWait_));
  while (true) {
    const double left = std::chrono::duration<double>(end - Clock::now()).count();
    if (left <= 0) break;
    if (left < 0.001) {
      std::this_thread::sleep_until(end);
      break;
    }
    if (SDL_WaitEventTimeout(nullptr, static_cast<int>(left * 1000)) == 1) break;
  }
}

double DesktopWindow::longestFrame() const { return std::max(0.1, lastWait_ + 0.1); }

void DesktopWindow::SaveTimestampedShot() {
  std::error_code ec;
  std::filesystem::create_directories(settings_.screenshotDir, ec);
  std::string path =
      settings_.screenshotDir + "/screenshot" + DesktopDevice::SystemNow().ToStamp() + ".png";
  if (SaveScreenshot(path)) {
    lastShot_ = path;
    Log::Info("Screenshot " + path);
  }
}

// Draws the frame itself, because SDL does not promise what the back buffer holds after a present.
// It can therefore be called at any time while the window is open.
bool DesktopWindow::SaveScreenshot(const std::string& path) {
  if (!isOpen()) return false;
  SDL_Renderer* r = impl_->sdl.get();
  impl_->renderer->Draw();
  // Read the whole window, letterbox included: drop the canvas scaling for the read.
  SDL_RenderSetLogicalSize(r, 0, 0);
  SDL_RenderSetScale(r, 1, 1);
  int w = 0, h = 0;
  // The output size is in real pixels, which can differ from both the canvas size and the window
  // size asked for in Open.
  SDL_GetRendererOutputSize(r, &w, &h);
  sdl::Surface shot(w > 0 && h > 0
                        ? SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)
                        : nullptr);
  // The read uses the surface's own pixel format and row length, so the pixels fit without
  // conversion. A window of size 0 has no surface and counts as a failure.
  bool ok = shot && SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels,
                                         shot->pitch) == 0;
  // Put back whether or not the read worked; otherwise later frames and mouse positions would no
  // longer be in canvas units.
  SDL_RenderSetLogicalSize(r, Screen::width, Screen::height);
  if (ok && IMG_SavePNG(shot.get(), path.c_str()) != 0) ok = false;
  if (!ok) Log::Error("Window: cannot save screenshot " + path + ": " + SDL_GetError());
  return ok;
}

}  // namespace mc

