// Drawing calls that draw or add to a digest.
#include "engine/desktop/draw_calls.h"

#include <cmath>
#include <cstring>
#include <string_view>

namespace mc::draw {
namespace {

std::uintptr_t nextSerial = 0;

template <class T>
void AddBytes(Hash64& h, const T* p, std::size_t n = 1) {
  if (!p) {
    h.Add(std::uint64_t{0});
    return;
  }
  h.Add(std::uint64_t{1});
  h.Add(std::string_view(reinterpret_cast<const char*>(p), sizeof(T) * n));
}

// The state of the target a call draws with: draw colour and blend mode.
void AddTarget(Hash64& h, SDL_Renderer* r) {
  Uint8 c[4] = {0, 0, 0, 0};
  SDL_GetRenderDrawColor(r, &c[0], &c[1], &c[2], &c[3]);
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  SDL_GetRenderDrawBlendMode(r, &mode);
  h.Add(std::string_view(reinterpret_cast<const char*>(c), 4));
  h.Add(static_cast<std::uint64_t>(mode));
}

// Which texture, and the modulation and blending it is drawn with.
void AddTexture(Hash64& h, SDL_Texture* tex) {
  if (!tex) {
    h.Add(std::uint64_t{0});
    return;
  }
  const auto serial = reinterpret_cast<std::uintptr_t>(SDL_GetTextureUserData(tex));
  h.Add(static_cast<std::uint64_t>(serial ? serial : reinterpret_cast<std::uintptr_t>(tex)));
  Uint8 c[4] = {255, 255, 255, 255};
  SDL_GetTextureColorMod(tex, &c[0], &c[1], &c[2]);
  SDL_GetTextureAlphaMod(tex, &c[3]);
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  SDL_GetTextureBlendMode(tex, &mode);
  h.Add(std::string_view(reinterpret_cast<const char*>(c), 4));
  h.Add(static_cast<std::uint64_t>(mode));
}

// The whole target, in its logical units.
Box Whole(SDL_Renderer* r) {
  int w = 0, h = 0;
  SDL_RenderGetLogicalSize(r, &w, &h);
  if (w <= 0 || h <= 0) SDL_GetRendererOutputSize(r, &w, &h);
  return {0, 0, static_cast<float>(w), static_cast<float>(h)};
}

Box Around(const SDL_FPoint* points, int n) {
  Box b{points[0].x, points[0].y, points[0].x, points[0].y};
  for (int i = 1; i < n; ++i) {
    b.left = std::min(b.left, points[i].x);
    b.right = std::max(b.right, points[i].x);
    b.top = std::min(b.top, points[i].y);
    b.bottom = std::max(b.bottom, points[i].y);
  }
  return b;
}

// A rectangle turned by `angle` degrees about `centre` (relative to its
// corner; its middle when null), as SDL_RenderCopyEx turns it.
Box Turned(const SDL_FRect& d, double angle, const SDL_FPoint* centre) {
  const float cx = d.x + (centre ? centre->x : d.w / 2), cy = d.y + (centre ? centre->y : d.h / 2);
  const double rad = angle * 3.14159265358979323846 / 180.0;
  const float c = static_cast<float>(std::cos(rad)), s = static_cast<float>(std::sin(rad));
  SDL_FPoint p[4] = {{d.x, d.y}, {d.x + d.w, d.y}, {d.x, d.y + d.h}, {d.x + d.w, d.y + d.h}};
  for (SDL_FPoint& q : p) {
    const float x = q.x - cx, y = q.y - cy;
    q = {cx + x * c - y * s, cy + x * s + y * c};
  }
  return Around(p, 4);
}

}  // namespace

void Tag(SDL_Texture* tex) {
  if (tex) SDL_SetTextureUserData(tex, reinterpret_cast<void*>(++nextSerial));
}

void Clear(SDL_Renderer* r) {
  if (Sum* s = Sum::active()) {
    Hash64 h;
    h.Add(std::uint64_t{1});
    AddTarget(h, r);
    s->Add(h, Whole(r));
    return;
  }
  // Drawing only part of the target (a clip is set), a clear keeps to it.
  if (SDL_RenderIsClipEnabled(r)) {
    SDL_RenderFillRect(r, nullptr);
    return;
  }
  SDL_RenderClear(r);
}

void FillRect(SDL_Renderer* r, const SDL_FRect* rect) {
  if (Sum* s = Sum::active()) {
    Hash64 h;
    h.Add(std::uint64_t{2});
    AddTarget(h, r);
    AddBytes(h, rect);
    s->Add(h, rect ? Box{rect->x, rect->y, rect->x + rect->w, rect->y + rect->h} : Whole(r));
    return;
  }
  SDL_RenderFillRectF(r, rect);
}

void Copy(SDL_Renderer* r, SDL_Texture* tex, const SDL_Rect* src, const SDL_FRect* dst) {
  if (Sum* s = Sum::active()) {
    Hash64 h;
    h.Add(std::uint64_t{3});
    AddTexture(h, tex);
    AddBytes(h, src);
    AddBytes(h, dst);
    s->Add(h, dst ? Box{dst->x, dst->y, dst->x + dst->w, dst->y + dst->h} : Whole(r));
    return;
  }
  SDL_RenderCopyF(r, tex, src, dst);
}

void CopyEx(SDL_Renderer* r, SDL_Texture* tex, const SDL_Rect* src, const SDL_FRect* dst, double angle,
            const SDL_FPoint* centre, SDL_RendererFlip flip) {
  if (Sum* s = Sum::active()) {
    Hash64 h;
    h.Add(std::uint64_t{4});
    AddTexture(h, tex);
    AddBytes(h, src);
    AddBytes(h, dst);
    AddBytes(h, &angle);
    AddBytes(h, centre);
    h.Add(static_cast<std::uint64_t>(flip));
    s->Add(h, dst ? Turned(*dst, angle, centre) : Whole(r));
    return;
  }
  SDL_RenderCopyExF(r, tex, src, dst, angle, centre, flip);
}

void Geometry(SDL_Renderer* r, SDL_Texture* tex, const SDL_Vertex* vertices, int count, const int* indices,
              int indexCount) {
  if (Sum* s = Sum::active()) {
    Hash64 h;
    h.Add(std::uint64_t{5});
    AddTexture(h, tex);
    AddTarget(h, r);
    h.Add(static_cast<std::uint64_t>(count));
    if (count > 0) AddBytes(h, vertices, static_cast<std::size_t>(count));
    h.Add(static_cast<std::uint64_t>(indexCount));
    if (indexCount > 0) AddBytes(h, indices, static_cast<std::size_t>(indexCount));
    Box area;
    if (count > 0) {
      area = {vertices[0].position.x, vertices[0].position.y, vertices[0].position.x, vertices[0].position.y};
      for (int i = 1; i < count; ++i) {
        area.left = std::min(area.left, vertices[i].position.x);
        area.right = std::max(area.right, vertices[i].position.x);
        area.top = std::min(area.top, vertices[i].position.y);
        area.bottom = std::max(area.bottom, vertices[i].position.y);
      }
    }
    s->Add(h, area);
    return;
  }
  SDL_RenderGeometry(r, tex, vertices, count, indices, indexCount);
}

}  // namespace mc::draw
