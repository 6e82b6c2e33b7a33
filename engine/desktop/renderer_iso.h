// Drawing of an isometric world (a location) for the scene renderer: the
// floor, the walls, the objects and characters in depth order and the
// developer overlay, seen through the world's camera. Internal to
// engine/desktop: the renderer hands it its SDL target and its pictures.
#pragma once
#include <functional>
#include <string>

#include "engine/core/vec.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace mc {

class IsoWorld;

struct IsoDrawContext {
  SDL_Renderer* target = nullptr;
  // The picture of a name (none when there is no such picture) and its size in pixels.
  std::function<SDL_Texture*(const std::string& name, int& w, int& h)> picture;
  SDL_Texture* white = nullptr;  // a 1 x 1 white texture for plain shapes
  // Draws a line of text centred on a canvas point (y up).
  std::function<void(const std::string& text, Vec3 canvasCentre, int px, Color colour)> text;
};

// Draws `world` over the whole canvas.
void DrawIsoWorld(const IsoDrawContext& ctx, IsoWorld& world);

}  // namespace mc
