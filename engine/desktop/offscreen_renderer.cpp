// Software rendering into a memory surface.
#include "engine/desktop/offscreen_renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/desktop/sdl_handles.h"

namespace mc {

// Draws the scene with SDL's software renderer into a surface in memory, whose pixels are then
// saved or read directly. The constructor makes the surface, the SDL renderer and the scene
// renderer in turn and stops at the first failure, so ok() need only test the last. Render has to
// come before SavePNG, ReadPixels and PixelAt, which take whatever the surface holds.
struct OffscreenRenderer::Impl {
  // Declared in the order they are made, so they go in reverse.
  sdl::Surface surface;
  sdl::RendererPtr sdl;
  std::unique_ptr<Renderer> renderer;
};

OffscreenRenderer::OffscreenRenderer() : OffscreenRenderer(Settings{}) {}

OffscreenRenderer::OffscreenRenderer(Settings settings) : impl_(std::make_unique<Impl>()) {
  // Zero, negative, infinite and NaN scales all fall back to 1.
  float scale = settings.scale > 0 && std::isfinite(settings.scale) ? settings.scale : 1.f;
  // A tiny scale could round to 0 pixels, so each side is at least 1.
  int w = std::max(1, static_cast<int>(std::lround(Screen::width * scale)));
  int h = std::max(1, static_cast<int>(std::lround(Screen::height * scale)));
  impl_->surface.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!impl_->surface) {
    Log::Error(std::string("Offscreen: cannot make a ") + std::to_string(w) + "x" +
               std::to_string(h) + " surface: " + SDL_GetError());
    return;
  }
  impl_->sdl.reset(SDL_CreateSoftwareRenderer(impl_->surface.get()));
  if (!impl_->sdl) {
    Log::Error(std::string("Offscreen: no software renderer: ") + SDL_GetError());
    return;
  }
  impl_->renderer = std::make_unique<Renderer>(impl_->sdl.get(), std::move(settings.renderer));
}

OffscreenRenderer::~OffscreenRenderer() = default;

bool OffscreenRenderer::ok() const { return impl_->renderer != nullptr; }
const Renderer* OffscreenRenderer::renderer() const { return impl_->renderer.get(); }
// Taken from the surface, so it can be above 0 even when ok() is false because a later step
// failed.
int OffscreenRenderer::width() const { return impl_->surface ? impl_->surface->w : 0; }
int OffscreenRenderer::height() const { return impl_->surface ? impl_->surface->h : 0; }

bool OffscreenRenderer::Render(Engine& engine) {
  if (!ok()) return false;
  impl_->renderer->Draw(engine);
  // SDL may queue draw commands; flushing puts them into the surface before its pixels are read.
  SDL_RenderFlush(impl_->sdl.get());
  return true;
}

bool OffscreenRenderer::Render() {
  if (!ok()) return false;
  impl_->renderer->Draw();
  SDL_RenderFlush(impl_->sdl.get());
  return true;
}

bool OffscreenRenderer::SavePNG(const std::string& path) const {
  if (!ok()) return false;
  if (IMG_SavePNG(impl_->surface.get(), path.c_str()) != 0) {
    Log::Error("Offscreen: cannot save " + path + ": " + IMG_GetError());
    return false;
  }
  return true;
}

bool OffscreenRenderer::RenderToPNG(const std::string& path) {
  return Render() && SavePNG(path);
}

OffscreenRenderer::Pixels OffscreenRenderer::ReadPixels() const {
  Pixels p;
  // The empty result has size 0 x 0, so its At answers zeros everywhere.
  if (!ok()) return p;
  SDL_Surface* s = impl_->surface.get();
  p.width = s->w;
  p.height = s->h;
  p.rgba.resize(static_cast<std::size_t>(s->w) * s->h * 4);
  // Reorders the bytes to R, G, B, A and packs the rows without the padding that the surface's
  // pitch may include.
  SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_RGBA32,
                    p.rgba.data(), s->w * 4);
  return p;
}

std::array<std::uint8_t, 4> OffscreenRenderer::Pixels::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
  // With a width of 540, column 3 of row 2 starts at byte (2 * 540 + 3) * 4 = 4332.
  const std::uint8_t* px = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
  return {px[0], px[1], px[2], px[3]};
}

std::array<std::uint8_t, 4> OffscreenRenderer::PixelAt(Vec3 canvasPoint) const {
  if (!ok()) return {0, 0, 0, 0};
  SDL_Surface* s = impl_->surface.get();
  int x = static_cast<int>(std::floor(canvasPoint.x * s->w / Screen::width));
  // Flips y, as rows count from the top: on a 1080 x 1920 canvas at scale 0.5, (100, 1900) is
  // column 50, row 10. floor sends slightly negative values to -1, outside, where a plain cast
  // would give 0.
  int y = static_cast<int>(std::floor((Screen::height - canvasPoint.y) * s->h / Screen::height));
  if (x < 0 || y < 0 || x >= s->w || y >= s->h) return {0, 0, 0, 0};
  std::uint8_t out[4];
  const auto* src = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
  // Converts just this one pixel, without copying the frame as ReadPixels does.
  SDL_ConvertPixels(1, 1, s->format->format, src, 4, SDL_PIXELFORMAT_RGBA32, out, 4);
  return {out[0], out[1], out[2], out[3]};
}

}  // namespace mc
