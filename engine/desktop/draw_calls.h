// The drawing calls of the scene renderer, made on the SDL target or only
// summed up. Internal to engine/desktop.
//
// A window that shows the same frame again need not draw it: the renderer
// walks the scene tree with summing on, and every drawing call then adds
// what it would draw (the texture, its colour and alpha modulation, the
// rectangles, the vertices, the draw colour) to a 64-bit digest instead of
// touching a pixel. Two frames with the same digest draw the same pixels.
//
// Textures are told apart by a serial number set when they are made
// (Tag), not by their address: a freed label's address may come back for
// another text.
#pragma once
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/checksum.h"

namespace mc::draw {

// An area of the target in its logical units (the canvas, y down).
struct Box {
  float left = 0, top = 0, right = 0, bottom = 0;
  bool empty() const { return !(right > left && bottom > top); }
  void Join(const Box& o) {
    if (o.empty()) return;
    if (empty()) {
      *this = o;
      return;
    }
    left = std::min(left, o.left);
    top = std::min(top, o.top);
    right = std::max(right, o.right);
    bottom = std::max(bottom, o.bottom);
  }
};

// One drawing call as summed: its digest and the area it may touch.
struct Call {
  std::uint64_t digest = 0;
  Box area;
  bool operator==(const Call& o) const { return digest == o.digest; }
};

// While a summing is under way (Sum::Begin .. End), the calls below add to
// it and draw nothing. Only one at a time; the renderer runs on one thread.
class Sum {
 public:
  void Begin() {
    hash_ = Hash64{};
    calls_.clear();
    active_ = this;
  }
  std::uint64_t End() {
    if (active_ == this) active_ = nullptr;
    for (const Call& c : calls_) hash_.Add(c.digest);
    return hash_.value();
  }
  static Sum* active() { return active_; }
  // Adds to the digest of the whole, outside any call (the target's size).
  Hash64& hash() { return hash_; }
  void Add(const Hash64& call, const Box& area) { calls_.push_back({call.value(), area}); }
  std::vector<Call>& calls() { return calls_; }

 private:
  Hash64 hash_;
  std::vector<Call> calls_;
  static inline Sum* active_ = nullptr;
};

// Gives a texture just made its serial number (no-op for null).
void Tag(SDL_Texture* tex);

void Clear(SDL_Renderer* r);
void FillRect(SDL_Renderer* r, const SDL_FRect* rect);
void Copy(SDL_Renderer* r, SDL_Texture* tex, const SDL_Rect* src, const SDL_FRect* dst);
void CopyEx(SDL_Renderer* r, SDL_Texture* tex, const SDL_Rect* src, const SDL_FRect* dst, double angle,
            const SDL_FPoint* centre, SDL_RendererFlip flip);
void Geometry(SDL_Renderer* r, SDL_Texture* tex, const SDL_Vertex* vertices, int count, const int* indices,
              int indexCount);

}  // namespace mc::draw
