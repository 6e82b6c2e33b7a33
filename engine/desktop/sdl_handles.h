// Owning handles for SDL objects (internal to engine/desktop; includes SDL).
#pragma once
#include <SDL.h>
#include <SDL_ttf.h>

#include <memory>

namespace mc::sdl {

// Lets one deleter type serve every SDL and SDL_ttf handle below: unique_ptr picks the overload by
// pointer type, and each calls the matching destroy function. Textures must be released before
// their renderer, because SDL_DestroyRenderer frees its textures too.
struct Deleter {
  void operator()(SDL_Window* p) const { if (p) SDL_DestroyWindow(p); }
  void operator()(SDL_Renderer* p) const { if (p) SDL_DestroyRenderer(p); }
  void operator()(SDL_Texture* p) const { if (p) SDL_DestroyTexture(p); }
  void operator()(SDL_Surface* p) const { if (p) SDL_FreeSurface(p); }
  void operator()(TTF_Font* p) const { if (p) TTF_CloseFont(p); }
};

using Window = std::unique_ptr<SDL_Window, Deleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, Deleter>;
using Texture = std::unique_ptr<SDL_Texture, Deleter>;
using Surface = std::unique_ptr<SDL_Surface, Deleter>;
using Font = std::unique_ptr<TTF_Font, Deleter>;

}  // namespace mc::sdl
