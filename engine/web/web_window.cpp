// SDL2 window, events and presentation in the browser.
#include "engine/web/web_window.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/desktop/sdl_handles.h"
#include "engine/desktop/sdl_keys.h"

namespace mc {

// Owns everything SDL made for the window. Open() fills the members from top to bottom, each built
// on the one before, and they must go in the opposite order.
struct WebWindow::Impl {
  // Set once the SDL subsystems have started, so that a window which was never opened, or whose
  // start failed, doesn't quit them.
  bool video = false;
  sdl::Window window;
  sdl::RendererPtr sdl;
  std::unique_ptr<Renderer> renderer;

  // The resets are written out because members would otherwise be destroyed after this body, that
  // is after SDL_QuitSubSystem, while the renderer still needs its SDL renderer and that one its
  // window.
  ~Impl() {
    renderer.reset();
    sdl.reset();
    window.reset();
    if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
};

WebWindow::WebWindow(Settings settings) : settings_(std::move(settings)), impl_(std::make_unique<Impl>()) {}

// Defined here rather than in the header because unique_ptr needs the complete Impl to delete it.
WebWindow::~WebWindow() = default;

// The drawing renderer is the last object Open() creates, so an attempt that failed halfway still
// counts as closed, and PumpEvents() and Present() return without touching null handles.
bool WebWindow::isOpen() const { return impl_->renderer != nullptr; }

bool WebWindow::Open(const std::string& title) {
  if (isOpen()) return true;
  // Keys reach the game only while the canvas has the focus, so the page's
  // own controls keep theirs.
  SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
  // Touches arrive as fingers; the window makes no mouse of them.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Error(std::string("Window: no video: ") + SDL_GetError());
    return false;
  }
  impl_->video = true;
  // The page's style sizes the canvas; SDL follows it and keeps the canvas's
  // pixels at the device's pixel ratio.
  impl_->window.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                       Screen::width / 2, Screen::height / 2,
                                       SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE));
  if (!impl_->window) {
    Log::Error(std::string("Window: cannot open: ") + SDL_GetError());
    return false;
  }
  impl_->sdl.reset(SDL_CreateRenderer(impl_->window.get(), -1, SDL_RENDERER_ACCELERATED));
  if (!impl_->sdl) impl_->sdl.reset(SDL_CreateRenderer(impl_->window.get(), -1, SDL_RENDERER_SOFTWARE));
  if (!impl_->sdl) {
    Log::Error(std::string("Window: no renderer: ") + SDL_GetError());
    return false;
  }
  impl_->renderer = std::make_unique<Renderer>(impl_->sdl.get(), settings_.renderer);
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(impl_->sdl.get(), &info);
  rendererName_ = info.name ? info.name : "?";
  Log::Info("Window open (" + std::string(SDL_GetCurrentVideoDriver()) + ", " + rendererName_ + ")");
  return true;
}

// SDL's logical coordinates grow downwards and the canvas's grow upwards, hence the flip: logical
// y 0, the top edge, becomes Screen::height. The window position is cut to whole units first.
Vec3 WebWindow::ToCanvas(float windowX, float windowY) const {
  float x = 0, y = 0;
  SDL_RenderWindowToLogical(impl_->sdl.get(), static_cast<int>(windowX), static_cast<int>(windowY), &x, &y);
  return Vec3{x, static_cast<float>(Screen::height) - y, 0};
}

// SDL gives finger positions as fractions of the window, so they are scaled by its current size
// before the common conversion: 0.5 across a window 400 wide is window x 200.
Vec3 WebWindow::FingerToCanvas(float fx, float fy) const {
  int w = 0, h = 0;
  SDL_GetWindowSize(impl_->window.get(), &w, &h);
  return ToCanvas(fx * static_cast<float>(w), fy * static_cast<float>(h));
}

// Tells the engine only when the state changes, so hide and show events that cancel out within one
// pump cause no call.
void WebWindow::UpdatePause() {
  if (hidden_ == paused_) return;
  paused_ = hidden_;
  if (Engine* e = Engine::CurrentOrNull()) e->SetPaused(paused_);
}

// Call once per frame: events only update the members, and the resulting state goes to the engine
// after the queue is empty. Several moves in one frame therefore reach the game as the last
// position.
void WebWindow::PumpEvents() {
  if (!isOpen()) return;
  // A press and release within one frame still reach the game as a click:
  // the release is held back to the next frame.
  if (releaseNext_) {
    held_ = false;
    releaseNext_ = false;
  }
  bool pressedNow = false;
  Engine* engine = Engine::CurrentOrNull();
  auto press = [&](Vec3 at) {
    pointerX_ = at.x;
    pointerY_ = at.y;
    held_ = true;
    // A new press cancels a release waiting from an earlier click in this pump, so press, release,
    // press ends with the pointer held.
    releaseNext_ = false;
    pressedNow = true;
  };
  auto release = [&](Vec3 at) {
    pointerX_ = at.x;
    pointerY_ = at.y;
    if (pressedNow) {
      releaseNext_ = true;
    } else {
      held_ = false;
    }
  };
  // The game's finger id of the SDL finger that is the pointer.
  auto first = [&]() -> long long {
    // Game ids grow in order of touching, so the lowest one left belongs to the finger that has
    // been down longest. SDL's own ids promise no such order.
    long long best = 0;
    int lowest = -1;
    for (const auto& [sdlId, id] : fingerIds_)
      if (lowest < 0 || id < lowest) {
        lowest = id;
        best = sdlId;
      }
    return best;
  };
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_WINDOWEVENT:
        switch (ev.window.event) {
          case SDL_WINDOWEVENT_HIDDEN:
          case SDL_WINDOWEVENT_MINIMIZED: hidden_ = true; break;
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED: hidden_ = false; break;
          default: break;
        }
        break;
      case SDL_FINGERDOWN: {
        const Vec3 at = FingerToCanvas(ev.tfinger.x, ev.tfinger.y);
        // Numbering restarts only when no finger is down. If finger 0 lifts while 1 stays, a new
        // touch gets 2, so it can't take the pointer from 1.
        if (fingers_.empty()) nextFingerId_ = 0;
        fingers_[ev.tfinger.fingerId] = at;
        fingerIds_[ev.tfinger.fingerId] = nextFingerId_++;
        if (fingers_.size() == 1) press(at);
        break;
      }
      case SDL_FINGERMOTION: {
        auto it = fingers_.find(ev.tfinger.fingerId);
        // A finger whose press was not recorded here is ignored, on motion as on release.
        if (it == fingers_.end()) break;
        it->second = FingerToCanvas(ev.tfinger.x, ev.tfinger.y);
        if (ev.tfinger.fingerId == first()) {
          pointerX_ = it->second.x;
          pointerY_ = it->second.y;
        }
        break;
      }
      case SDL_FINGERUP: {
        auto it = fingers_.find(ev.tfinger.fingerId);
        if (it == fingers_.end()) break;
        const Vec3 at = FingerToCanvas(ev.tfinger.x, ev.tfinger.y);
        // Must be asked before the erasures below, since first() looks through fingerIds_.
        const bool wasFirst = ev.tfinger.fingerId == first();
        fingers_.erase(it);
        fingerIds_.erase(ev.tfinger.fingerId);
        // The pointer lets go with the last finger; it stays where the first was.
        if (fingers_.empty()) {
          release(wasFirst ? at : Vec3{pointerX_, pointerY_, 0});
        } else if (wasFirst) {
          // The pointer jumps to the longest-held remaining finger while held_ stays true, so the
          // game sees a continued drag and no release.
          const Vec3 next = fingers_[first()];
          pointerX_ = next.x;
          pointerY_ = next.y;
        }
        break;
      }
      // The renderer has already turned mouse coordinates into canvas units (y down).
      case SDL_MOUSEMOTION:
        // Mouse events that SDL makes from touches carry this id. Taking them would count a finger
        // twice.
        if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
        pointerX_ = static_cast<float>(ev.motion.x);
        pointerY_ = static_cast<float>(Screen::height - ev.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
        press(Vec3{static_cast<float>(ev.button.x), static_cast<float>(Screen::height - ev.button.y), 0});
        break;
      case SDL_MOUSEBUTTONUP:
        if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
        release(Vec3{static_cast<float>(ev.button.x), static_cast<float>(Screen::height - ev.button.y), 0});
        break;
      case SDL_MOUSEWHEEL:
        if (engine && ev.wheel.which != SDL_TOUCH_MOUSEID) engine->input().AddScroll(static_cast<float>(ev.wheel.y));
        break;
      case SDL_TEXTINPUT:
        if (engine && engine->input().textInputWanted()) engine->input().TypeText(ev.text.text);
        break;
      case SDL_KEYDOWN:
        if (engine) PassKeyDown(engine->input(), ev.key);
        break;
      case SDL_KEYUP:
        if (engine && ev.key.keysym.sym == SDLK_SPACE) engine->input().SetKeyHeld(Key::Space, false);
        break;
      default: break;
    }
  }
  if (engine) {
    Input& in = engine->input();
    in.SetPointer(Vec3{pointerX_, pointerY_, 0}, held_);
    // Two fingers and more are the touches the location camera pinches with.
    in.SetTouchCount(static_cast<int>(fingers_.size()));
    if (fingers_.size() > 1) {
      std::vector<std::pair<int, Vec3>> down;
      for (const auto& [sdlId, at] : fingers_) down.emplace_back(fingerIds_[sdlId], at);
      // The map is ordered by SDL id, so the list is put in touch order: SDL fingers 7 and 9 with
      // game ids 1 and 0 are passed as 9, then 7.
      std::sort(down.begin(), down.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      in.SetFingers(std::move(down));
    }
    const bool want = in.textInputWanted();
    // Compared with SDL's own state, so that text input is started or stopped only when the
    // engine's wish differs from it.
    if (want != (SDL_IsTextInputActive() == SDL_TRUE)) {
      if (want) {
        SDL_StartTextInput();
      } else {
        SDL_StopTextInput();
      }
    }
  }
  UpdatePause();
}

void WebWindow::Present() {
  if (!isOpen()) return;
  impl_->renderer->Draw();
  SDL_RenderPresent(impl_->sdl.get());
}

}  // namespace mc
