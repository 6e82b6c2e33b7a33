// Frames of the scene tree drawn without a display: an SDL software renderer
// on a memory surface, saved as PNG. Works with no X display and any
// SDL_VIDEODRIVER (it never opens the video subsystem). The headless game's
// screenshots and the rendering tests use it.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/vec.h"
#include "engine/desktop/renderer.h"

namespace mc {

class Engine;

class OffscreenRenderer {
 public:
  struct Settings {
    // Pixels per canvas unit: 1 gives 1080 x 1920, 0.5 gives 540 x 960.
    float scale = 1;
    Renderer::Settings renderer;
  };
  struct Pixels {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // rows top to bottom, 4 bytes a pixel
    // The pixel at column x, row y (from the top); zeros outside.
    std::array<std::uint8_t, 4> At(int x, int y) const;
  };

  OffscreenRenderer();
  explicit OffscreenRenderer(Settings settings);
  ~OffscreenRenderer();
  OffscreenRenderer(const OffscreenRenderer&) = delete;
  OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

  // False when the surface or the renderer could not be made (logged).
  bool ok() const;
  int width() const;
  int height() const;

  // Draws a frame of `engine` (or of the current engine) into the surface.
  bool Render(Engine& engine);
  bool Render();
  // Saves the last frame.
  bool SavePNG(const std::string& path) const;
  // Draws the current engine and saves it ("shot FILE.png").
  bool RenderToPNG(const std::string& path);

  Pixels ReadPixels() const;
  // The scene drawer (none when !ok()).
  const Renderer* renderer() const;
  // The pixel under a canvas point (canvas units, y up).
  std::array<std::uint8_t, 4> PixelAt(Vec3 canvasPoint) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace mc
