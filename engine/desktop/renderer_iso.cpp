// Drawing of an isometric world.
#include "engine/desktop/renderer_iso.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/desktop/draw_calls.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/iso/iso_world.h"

namespace mc {
namespace {

// Paints one isometric world back to front: background, floor, flat ground pictures, then each
// object's mesh and standing pictures, and last the developer overlay. World points go through two
// steps: the world flattens a ground position to units, then the camera's position and pixels per
// unit turn that into canvas pixels with y up. The flip to SDL's y down comes only when a vertex
// or rectangle is built. Nothing here uses a depth buffer, so the order of the calls alone decides
// what covers what.
constexpr const char* kWallShader = "Vesperin/TileWall";

Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

// Lives for a single DrawIsoWorld call: it keeps references to the context and the world, and
// reads the camera scale and the world's origin once, in the constructor.
class WorldPainter {
 public:
  WorldPainter(const IsoDrawContext& ctx, IsoWorld& world) : ctx_(ctx), w_(world) {
    cam_ = world.camera.get();
    ppu_ = cam_ ? cam_->PixelsPerUnit() : Screen::height / 10.f;
    origin_ = world.gameObject()->position();
    // Canvas pixels per art pixel: art made at 100 pixels per unit, seen at 50, is drawn at half
    // size.
    scale_ = w_.pixelsPerUnit > 0 ? ppu_ / w_.pixelsPerUnit : 1;
  }

  void Paint() {
    // Without a positive scale nothing is drawn, not even the background.
    if (ppu_ <= 0) return;
    Background();
    Floor();
    const std::vector<IsoObject*> objs = w_.SortedObjects(true);
    // Things lying flat on the ground go under everything that stands.
    for (IsoObject* o : objs) Pictures(*o, true);
    for (IsoObject* o : objs) {
      // The mesh goes first, so the object's own pictures lie on top of it.
      if (auto* m = o->GetComponent<IsoMesh>(); m && m->enabled && !m->empty()) Mesh(*o, *m);
      Pictures(*o, false);
    }
    if (w_.overlay.enabled) Overlay();
  }

 private:
  // Flat world point to the canvas (y up), and the canvas to SDL's target (y down).
  Vec3 Canvas(Vec3 flat) const {
    // The camera's position lands on the middle of the canvas; without a camera the flat point (0,
    // 0) does. With the world at the origin and 100 pixels per unit, a point 2 units right of the
    // camera and 1 below it lands 200 pixels right of the middle and 100 below.
    const Vec3 c = cam_ && cam_->gameObject() ? cam_->gameObject()->position() : Vec3{};
    return {(flat.x + origin_.x - c.x) * ppu_ + Screen::width / 2.f, (flat.y + origin_.y - c.y) * ppu_ + Screen::height / 2.f, 0};
  }
  Vec3 CanvasOfGround(Vec3 iso) const { return Canvas(w_.ToFlat(iso)); }
  static SDL_FPoint Target(Vec3 canvas) { return {canvas.x, static_cast<float>(Screen::height) - canvas.y}; }

  bool OffCanvas(float left, float bottom, float right, float top) const {
    return right < 0 || left > Screen::width || top < 0 || bottom > Screen::height;
  }

  void Background() {
    const Color& b = w_.background;
    SDL_SetRenderDrawColor(ctx_.target, Byte(b.r), Byte(b.g), Byte(b.b), 255);
    SDL_FRect all{0, 0, static_cast<float>(Screen::width), static_cast<float>(Screen::height)};
    draw::FillRect(ctx_.target, &all);
  }

  // Fills the points as a fan of triangles around the first one, so they must form a convex
  // outline in order; four points give the triangles 0 1 2 and 0 2 3.
  void Polygon(const std::vector<Vec3>& canvas, SDL_Color c) {
    if (canvas.size() < 3 || !ctx_.white) return;
    std::vector<SDL_Vertex> v;
    for (const Vec3& p : canvas) v.push_back({Target(p), c, {0.5f, 0.5f}});
    std::vector<int> idx;
    for (int i = 1; i + 1 < static_cast<int>(v.size()); ++i) idx.insert(idx.end(), {0, i, i + 1});
    SDL_SetTextureColorMod(ctx_.white, 255, 255, 255);
    SDL_SetTextureAlphaMod(ctx_.white, 255);
    draw::Geometry(ctx_.target, ctx_.white, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()));
  }

  void Line(Vec3 a, Vec3 b, float width, SDL_Color c) {
    const float dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
    // Coinciding ends have no direction, and the division below would be by zero.
    if (len <= 0) return;
    // The normal, half the width long: from (0, 0) to (10, 0) with width 2 it is (0, 1), and the
    // strip covers y from -1 to 1.
    const Vec3 n{-dy / len * width / 2, dx / len * width / 2, 0};
    Polygon({a + n, b + n, b - n, a - n}, c);
  }

  void Floor() {
    const IsoFloor& f = w_.floor;
    for (int y = 0; y < f.sizeY; ++y)
      for (int x = 0; x < f.sizeX; ++x) {
        const std::string* name = f.SpriteAt(x, y);
        int tw = 0, th = 0;
        SDL_Texture* tex = name ? ctx_.picture(*name, tw, th) : nullptr;
        const Vec3 c = CanvasOfGround({x + 0.5f, y + 0.5f, 0});
        // A tile with no name or no picture still shows, as a plain grey diamond over its four
        // ground corners.
        if (!tex) {
          Polygon({CanvasOfGround({float(x), float(y), 0}), CanvasOfGround({x + 1.f, float(y), 0}),
                   CanvasOfGround({x + 1.f, y + 1.f, 0}), CanvasOfGround({float(x), y + 1.f, 0})},
                  SDL_Color{70, 74, 86, 255});
          continue;
        }
        // One pixel more each way, so neighbouring tiles leave no seam.
        const float dw = tw * scale_ + 1, dh = th * scale_ + 1;
        if (OffCanvas(c.x - dw / 2, c.y - dh / 2, c.x + dw / 2, c.y + dh / 2)) continue;
        SDL_FRect dst{c.x - dw / 2, Screen::height - (c.y + dh / 2), dw, dh};
        // Modulation stays on a texture between draws, so a tint left by Picture on the same
        // texture would otherwise colour the tile.
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
        draw::Copy(ctx_.target, tex, nullptr, &dst);
      }
  }

  // The pictures of an object and of its children that have no placement
  // of their own: standing on the footprint, bottom on its nearest corner.
  void Pictures(IsoObject& iso, bool ground) {
    GameObject* root = iso.gameObject();
    const Vec3 p = iso.position(), s = iso.size;
    const Vec3 centre = w_.ToFlat({p.x + s.x / 2, p.y + s.y / 2, p.z});
    const Vec3 near = w_.ToFlat({p.x + s.x, p.y + s.y, p.z});
    // Sideways the middle of the footprint, in height its nearest corner: the point where the
    // bottom centre of a picture is put.
    const Vec3 anchor{centre.x, near.y, 0};
    Visit(*root, *root, anchor, ground);
  }

  // Draws an object, then its children over it. A skipped child takes its whole subtree with it.
  // Offsets are measured from the root and not from the parent, so they must not be added up on
  // the way down.
  void Visit(GameObject& o, GameObject& root, Vec3 anchor, bool ground) {
    if (&o != &root) {
      if (!o.activeSelf()) return;
      if (o.GetComponent<IsoObject>()) return;  // drawn in its own place in the order
    }
    const Vec3 local = &o == &root ? Vec3{} : o.position() - root.position();
    const bool mirrored = o.lossyScale().x < 0;
    if (auto* sp = o.GetComponent<IsoSprite>(); sp && sp->enabled && sp->onGround == ground)
      Picture(sp->sprite, anchor + local + sp->offset / w_.pixelsPerUnit, mirrored != sp->flipX, sp->color);
    // Animated pictures belong to the standing pass alone; without this test they would be drawn
    // in both passes.
    if (!ground) {
      if (auto* a = o.GetComponent<Animator>(); a && a->enabled)
        Picture(a->CurrentPicture(a->back), anchor + local, mirrored, Color::White());
      if (auto* k = o.GetComponent<SkeletonAnimation>(); k && k->enabled)
        Picture(k->CurrentPicture(), anchor + local, mirrored, Color::White());
    }
    for (const auto& child : o.children()) Visit(*child, root, anchor, ground);
  }

  void Picture(const std::string& name, Vec3 flatBottomCentre, bool mirrored, Color tint) {
    if (name.empty()) return;
    int tw = 0, th = 0;
    SDL_Texture* tex = ctx_.picture(name, tw, th);
    if (!tex) return;
    const Vec3 at = Canvas(flatBottomCentre);
    const float dw = tw * scale_, dh = th * scale_;
    if (OffCanvas(at.x - dw / 2, at.y, at.x + dw / 2, at.y + dh)) return;
    SDL_FRect dst{at.x - dw / 2, Screen::height - (at.y + dh), dw, dh};
    SDL_SetTextureColorMod(tex, Byte(tint.r), Byte(tint.g), Byte(tint.b));
    SDL_SetTextureAlphaMod(tex, Byte(tint.a));
    // The flip is about the middle of the rectangle, so a mirrored picture keeps its bottom centre
    // in place.
    draw::CopyEx(ctx_.target, tex, nullptr, &dst, 0, nullptr, mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
  }

  // Falls back to `def` both when the parameter is missing and when it has fewer than i + 1
  // values.
  static float Param(const IsoMesh& m, const char* name, std::size_t i, float def) {
    auto it = m.parameters.find(name);
    return it != m.parameters.end() && i < it->second.size() ? it->second[i] : def;
  }

  // The wall shader: the picture repeated along the wall once per picture
  // width, its slanted content sheared onto the wall's face, the hole left out.
  void Mesh(IsoObject& iso, const IsoMesh& m) {
    if (m.vertices.size() < 4) return;
    // Vertices are relative to their object; the origin is taken off here because Canvas adds it
    // again.
    const Vec3 base = iso.gameObject()->position() - origin_;
    // P2 and P3 are the bottom of the wall at its start and end, P0 the top at its start. The
    // textured wall is spanned from these three as a parallelogram.
    const Vec3 P0 = m.vertices[0] + base, P2 = m.vertices[2] + base, P3 = m.vertices[3] + base;
    int tw = 0, th = 0;
    SDL_Texture* tex = m.shader == kWallShader ? ctx_.picture(m.texture, tw, th) : nullptr;
    const bool forward = Param(m, "_IsForward", 0, 0) > 0.5f;
    const Uint8 shade = forward ? 200 : 235;
    if (!tex || tw <= 0 || th <= 0) {
      Polygon({Canvas(P2), Canvas(P3), Canvas(m.vertices[1] + base), Canvas(P0)}, SDL_Color{shade, shade, shade, 255});
      return;
    }
    const float s = w_.PixelsPerTile();
    const float w = static_cast<float>(tw), h = static_cast<float>(th);
    // How far the slanted content shifts in height over one picture width; the wall's face
    // therefore takes h - k of the picture's h pixels.
    const float k = w * kIsoSlope;
    const float repeat = w / s;                            // tiles one picture covers
    // uv[1].x counts pictures along the wall: a 200 pixel picture at 100 pixels per tile covers 2
    // tiles, so 2.5 repeats make a wall 5 tiles long.
    const float length = (m.uv.size() > 1 ? m.uv[1].x : 1) * repeat;  // tiles
    if (length <= 0 || h - k <= 0) return;
    // The hole is given in pixels as x, y, width and height. Along the wall it becomes tiles, up
    // the wall a fraction of the face: with a face of 250 pixels, y 50 and height 100 leave out
    // 0.2 to 0.6.
    const float hx = Param(m, "_Hole", 0, 0) / s, hw = Param(m, "_Hole", 2, 0) / s;
    const float hy = Param(m, "_Hole", 1, 0), hh = Param(m, "_Hole", 3, 0);
    const bool hole = hw > 0 && hh > 0;
    const float t0 = hole ? std::clamp(hy / (h - k), 0.f, 1.f) : 0, t1 = hole ? std::clamp((hy + hh) / (h - k), 0.f, 1.f) : 0;
    // Cut the wall where a picture ends and where the hole begins and ends.
    std::vector<float> cuts{0, length};
    // A wall of length 5 with repeat 2 is cut at 0, 2, 4 and 5, so no piece spans two copies of
    // the picture.
    for (float u = repeat; u < length; u += repeat) cuts.push_back(u);
    if (hole) {
      cuts.push_back(std::clamp(hx, 0.f, length));
      cuts.push_back(std::clamp(hx + hw, 0.f, length));
    }
    std::sort(cuts.begin(), cuts.end());
    // u runs along the wall in tiles, t from 0 at the bottom to 1 at the top.
    auto at = [&](float u, float t) { return P2 + (P3 - P2) * (u / length) + (P0 - P2) * t; };
    auto texel = [&](float u, float t, int rep) {
      const float frac = std::clamp((u - rep * repeat) / repeat, 0.f, 1.f);
      // Undoes the slant: at the picture's left edge the face covers heights k to h, at its right
      // edge 0 to h - k. With h 300 and k 50, the bottom of the wall reads 50 pixels up on the
      // left and 0 on the right.
      const float fromBottom = t * (h - k) + k * (1 - frac);
      return SDL_FPoint{frac, 1 - fromBottom / h};
    };
    const SDL_Color c{shade, shade, shade, 255};
    auto piece = [&](float a, float b, float ta, float tb) {
      // Drops empty pieces, such as those from equal cuts or below a hole that starts at the
      // floor.
      if (b - a <= 1e-5f || tb - ta <= 1e-5f) return;
      // The middle decides which copy a piece belongs to, since an end on a picture border belongs
      // to two; the border then reads as 1 for the piece before it and 0 for the one after.
      const int rep = static_cast<int>(std::floor(((a + b) / 2) / repeat));
      SDL_Vertex v[4] = {{Target(Canvas(at(a, ta))), c, texel(a, ta, rep)},
                         {Target(Canvas(at(b, ta))), c, texel(b, ta, rep)},
                         {Target(Canvas(at(b, tb))), c, texel(b, tb, rep)},
                         {Target(Canvas(at(a, tb))), c, texel(a, tb, rep)}};
      const int idx[6] = {0, 1, 2, 0, 2, 3};
      SDL_SetTextureColorMod(tex, 255, 255, 255);
      SDL_SetTextureAlphaMod(tex, 255);
      draw::Geometry(ctx_.target, tex, v, 4, idx, 6);
    };
    // Where the hole lies, only the strips below and above it are drawn; elsewhere the full height
    // is.
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
      const float a = cuts[i], b = cuts[i + 1];
      const float mid = (a + b) / 2;
      if (hole && mid > hx && mid < hx + hw) {
        piece(a, b, 0, t0);
        piece(a, b, t1, 1);
      } else {
        piece(a, b, 0, 1);
      }
    }
  }

  void Overlay() {
    const IsoOverlay& o = w_.overlay;
    const float cs = o.cellSize;
    const SDL_Color blocked{230, 60, 60, 110}, grid{255, 255, 255, 70}, path{255, 210, 40, 230}, mark{60, 220, 240, 230};
    for (int y = 0; y < o.rows; ++y)
      for (int x = 0; x < o.columns; ++x) {
        const Vec3 a = CanvasOfGround({x * cs, y * cs, 0}), b = CanvasOfGround({(x + 1) * cs, y * cs, 0}),
                   c = CanvasOfGround({(x + 1) * cs, (y + 1) * cs, 0}), d = CanvasOfGround({x * cs, (y + 1) * cs, 0});
        const std::size_t i = static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * o.columns;
        // Cells are stored row by row; one beyond the end of the list counts as free.
        if (i < o.blocked.size() && o.blocked[i]) Polygon({a, b, c, d}, blocked);
        // Two edges per cell are enough for the shared ones; drawing all four would lay the
        // translucent lines over each other.
        Line(a, b, 1.5f, grid);
        Line(a, d, 1.5f, grid);
      }
    for (std::size_t i = 1; i < o.path.size(); ++i) Line(CanvasOfGround(o.path[i - 1]), CanvasOfGround(o.path[i]), 6, path);
    // Dots come after the segments and cover their joints; a path of one point shows as a dot
    // alone.
    for (const Vec3& p : o.path) Dot(CanvasOfGround(p), 6, path);
    for (const Vec3& p : o.marks) Dot(CanvasOfGround(p), 10, mark);
    if (ctx_.text && !o.caption.empty())
      ctx_.text(o.caption, {Screen::width / 2.f, 250, 0}, 30, Color(1, 1, 0.6f, 1));
  }

  // A diamond reaching r pixels from its centre each way.
  void Dot(Vec3 c, float r, SDL_Color colour) {
    Polygon({{c.x, c.y + r, 0}, {c.x + r, c.y, 0}, {c.x, c.y - r, 0}, {c.x - r, c.y, 0}}, colour);
  }

  const IsoDrawContext& ctx_;
  IsoWorld& w_;
  IsoCamera* cam_ = nullptr;
  float ppu_ = 0, scale_ = 1;
  Vec3 origin_;
};

}  // namespace

void DrawIsoWorld(const IsoDrawContext& ctx, IsoWorld& world) {
  // Has to come before the painter is built, because its constructor reads the game object's
  // position.
  if (!ctx.target || !world.gameObject()) return;
  WorldPainter(ctx, world).Paint();
}

}  // namespace mc
