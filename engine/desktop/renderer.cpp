// Scene-tree drawing with SDL2, SDL2_image and SDL2_ttf.
#include "engine/desktop/renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/desktop/content_name.h"
#include "engine/desktop/draw_calls.h"
#include "engine/desktop/renderer_iso.h"
#include "engine/core/text_util.h"
#include "engine/desktop/sdl_handles.h"
#include "engine/iso/iso_world.h"
#include "engine/ui/ui.h"

namespace mc {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr std::size_t kMaxTextCache = 4096;

// The accumulated transform and opacity of an object while walking the tree,
// composed the way GameObject::position() composes it.
struct Xf {
  Vec3 pos;
  Vec3 scale = Vec3::One();
  float rot = 0;
  float alpha = 1;
};

Vec3 RotateZ(Vec3 v, float degrees) {
  if (degrees == 0) return v;
  float r = degrees * kPi / 180.f;
  float c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

// A rectangle in canvas units before rotation: left, bottom, width, height,
// and the pivot it turns about.
struct Quad {
  float left, bottom, w, h;
  Vec3 pivot;
};

}  // namespace

struct Renderer::Impl {
  SDL_Renderer* r;
  Settings settings;
  std::string fontPath;
  bool ttf = false;
  bool fontMissingLogged = false;
  long frame = 0;
  float pixelScaleX = 1, pixelScaleY = 1;  // output pixels per canvas unit
  sdl::Texture white;

  struct Sprite { sdl::Texture tex; int w = 0, h = 0; };
  std::unordered_map<std::string, Sprite> sprites;  // misses are kept too
  std::unordered_map<std::string, float> borders;   // sliced pictures' own borders
  std::map<int, sdl::Font> fonts;                      // by pixel size
  struct Label { sdl::Texture tex; int w = 0, h = 0; int px = 0, lines = 0; long used = 0; };
  std::unordered_map<std::string, Label> labels;
  std::vector<DrawnLabel> drawn;  // the labels of the last frame
  // The drawing calls of the frame last drawn by DrawChanges, and of the
  // last Compare.
  std::vector<draw::Call> shown, looked;
  bool haveShown = false;

  Impl(SDL_Renderer* target, Settings s) : r(target), settings(std::move(s)) {
    fontPath = settings.fontPath.empty() ? DefaultFontPath() : settings.fontPath;
    ttf = TTF_Init() == 0;
    if (!ttf) Log::Error(std::string("Renderer: TTF_Init failed: ") + TTF_GetError());
    IMG_Init(IMG_INIT_PNG);
    // Pictures are scaled smoothly, in the window and in screenshots alike.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_RenderSetLogicalSize(r, Screen::width, Screen::height);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    LoadBorders();
    white.reset(SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_STATIC, 1, 1));
    draw::Tag(white.get());
    if (white) {
      const Uint32 px = 0xFFFFFFFFu;
      SDL_UpdateTexture(white.get(), nullptr, &px, 4);
      SDL_SetTextureBlendMode(white.get(), SDL_BLENDMODE_BLEND);
    }
  }

  ~Impl() {
    labels.clear();
    fonts.clear();
    sprites.clear();
    white.reset();
    if (ttf) TTF_Quit();
  }

  // --- resources

  // The art's sliced pictures: {"name": border in pixels, ...}. A missing
  // file means no picture is sliced unless its Image says so.
  void LoadBorders() {
    const std::string path = settings.contentDir + "/art/borders.json";
    std::ifstream in(path);
    if (!in) return;
    Json j = Json::parse(in, nullptr, /*allow_exceptions=*/false);
    if (!j.is_object()) {
      Log::Warn("Renderer: " + path + " is not a JSON object of borders; no picture is sliced");
      return;
    }
    for (auto& [name, v] : j.items()) {
      if (v.is_number() && v.get<double>() > 0) {
        borders[name] = v.get<float>();
      } else {
        Log::Warn("Renderer: " + path + ": the border of \"" + name + "\" must be a positive number");
      }
    }
  }

  float BorderOf(const Image& img) const {
    if (img.border != 0) return img.border;
    auto it = borders.find(img.sprite);
    return it == borders.end() ? 0.f : it->second;
  }

  Sprite& SpriteFor(const std::string& name) {
    auto it = sprites.find(name);
    if (it != sprites.end()) return it->second;
    Sprite& s = sprites[name];
    if (!SafeContentName(name)) {
      Log::Warn("Renderer: bad sprite name '" + name + "'");
      return s;
    }
    std::string path = settings.contentDir + "/art/" + name + ".png";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return s;  // a plain rectangle
    sdl::Surface surf(IMG_Load(path.c_str()));
    if (!surf) {
      Log::Warn("Renderer: cannot read " + path + ": " + IMG_GetError());
      return s;
    }
    s.w = surf->w;
    s.h = surf->h;
    Sprites::SetSize(name, static_cast<float>(s.w), static_cast<float>(s.h));
    s.tex.reset(SDL_CreateTextureFromSurface(r, surf.get()));
    draw::Tag(s.tex.get());
    if (s.tex) SDL_SetTextureBlendMode(s.tex.get(), SDL_BLENDMODE_BLEND);
    return s;
  }

  TTF_Font* FontFor(int px) {
    auto it = fonts.find(px);
    if (it != fonts.end()) return it->second.get();
    sdl::Font f(ttf && !fontPath.empty() ? TTF_OpenFont(fontPath.c_str(), px) : nullptr);
    if (!f && !fontMissingLogged) {
      Log::Error("Renderer: no font at '" + fontPath + "'; labels are not drawn");
      fontMissingLogged = true;
    }
    return fonts.emplace(px, std::move(f)).first->second.get();
  }

  // --- text layout

  int Width(TTF_Font* font, const std::string& s) {
    int w = 0, h = 0;
    if (s.empty() || TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
    return w;
  }

  // Height of `lines` lines as SDL_ttf draws them one under another.
  static int LinesHeight(TTF_Font* font, int lines) {
    return lines <= 0 ? 0 : TTF_FontHeight(font) + (lines - 1) * TTF_FontLineSkip(font);
  }

  // Splits a word wider than `maxW` into pieces that fit, at character
  // boundaries (a piece keeps at least one character).
  void BreakWord(TTF_Font* font, const std::string& word, float maxW, std::vector<std::string>& out) {
    std::string piece;
    for (std::size_t i = 0; i < word.size();) {
      std::size_t n = 1;
      const auto c = static_cast<unsigned char>(word[i]);
      if (c >= 0xF0) n = 4; else if (c >= 0xE0) n = 3; else if (c >= 0xC0) n = 2;
      const std::string ch = word.substr(i, n);
      if (!piece.empty() && Width(font, piece + ch) > maxW) {
        out.push_back(piece);
        piece.clear();
      }
      piece += ch;
      i += n;
    }
    if (!piece.empty()) out.push_back(piece);
  }

  // Breaks `text` into lines no wider than `maxW` at spaces (line breaks in
  // the text always break). False when some word alone is wider; with
  // `breakWords` such a word is split instead.
  bool BreakLines(TTF_Font* font, const std::string& text, float maxW, bool breakWords,
                  std::vector<std::string>& lines) {
    lines.clear();
    bool fits = true;
    std::size_t start = 0;
    while (start <= text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      const std::string para = text.substr(start, end - start);
      start = end + 1;
      std::string line;
      for (const std::string& word : text::Split(para, ' ')) {
        const std::string candidate = line.empty() ? word : line + " " + word;
        if (Width(font, candidate) <= maxW) {
          line = candidate;
          continue;
        }
        if (!line.empty()) lines.push_back(line);
        line = word;
        if (Width(font, word) > maxW) {
          if (!breakWords) {
            fits = false;
            continue;
          }
          std::vector<std::string> pieces;
          BreakWord(font, word, maxW, pieces);
          line = pieces.back();
          pieces.pop_back();
          lines.insert(lines.end(), pieces.begin(), pieces.end());
        }
      }
      lines.push_back(line);
    }
    return fits;
  }

  // The size and lines a label is drawn with. `boxW` and `boxH` are the
  // rectangle in pixels of the target, or 0 for a label without one.
  struct Layout {
    int px = 0;
    std::vector<std::string> lines;
  };
  Layout Fit(const Text& t, int px, float boxW, float boxH, float scale) {
    Layout out;
    const bool boxed = boxW > 0 && boxH > 0;
    const float wrapAt = boxed && t.wrap ? boxW : 1e9f;
    int minPx = std::clamp(static_cast<int>(std::lround(t.minFontSize * scale)), 2, px);
    if (!boxed || t.fit == TextFit::Overflow) minPx = px;
    for (int p = px; p >= minPx; --p) {
      TTF_Font* font = FontFor(p);
      if (!font) return out;
      const bool last = p == minPx;
      bool fits = BreakLines(font, t.text, wrapAt, last && boxed, out.lines);
      out.px = p;
      if (!boxed || t.fit == TextFit::Overflow) return out;
      if (!t.wrap) fits = fits && std::all_of(out.lines.begin(), out.lines.end(),
                                              [&](const std::string& l) { return Width(font, l) <= boxW; });
      if (fits && LinesHeight(font, static_cast<int>(out.lines.size())) <= boxH) return out;
    }
    return out;  // the smallest size: as much as can be done
  }

  // The settings of the location's one-line captions, which have no label
  // of their own (kept here: a component made per caption would count as a
  // change to the scene tree).
  Text plainText;

  Label* LabelFor(const Text& t, int px, float boxW, float boxH, float scale) {
    std::string key = std::to_string(px) + ':' + std::to_string(static_cast<int>(boxW)) + ':' +
                      std::to_string(static_cast<int>(boxH)) + ':' +
                      std::to_string(static_cast<int>(std::lround(t.minFontSize * scale))) + ':' +
                      std::to_string(static_cast<int>(t.align)) + ':' + std::to_string(static_cast<int>(t.fit)) +
                      (t.wrap ? "w:" : "n:") + t.text;
    auto it = labels.find(key);
    if (it != labels.end()) {
      it->second.used = frame;
      return it->second.tex ? &it->second : nullptr;
    }
    Label l;
    l.used = frame;
    {
      const Layout lay = Fit(t, px, boxW, boxH, scale);
      if (TTF_Font* font = lay.px > 0 ? FontFor(lay.px) : nullptr) {
        TTF_SetFontWrappedAlign(font, t.align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                      : t.align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                    : TTF_WRAPPED_ALIGN_CENTER);
        std::string joined;
        for (std::size_t i = 0; i < lay.lines.size(); ++i) joined += (i ? "\n" : "") + lay.lines[i];
        // Drawn white; the label's colour is applied as a modulation when drawn.
        // Lines are already broken: SDL_ttf breaks only at the line breaks.
        sdl::Surface surf(joined.empty() ? nullptr
                                         : TTF_RenderUTF8_Blended_Wrapped(font, joined.c_str(),
                                                                          SDL_Color{255, 255, 255, 255}, 0));
        if (surf) {
          l.w = surf->w;
          l.h = surf->h;
          l.px = lay.px;
          l.lines = static_cast<int>(lay.lines.size());
          l.tex.reset(SDL_CreateTextureFromSurface(r, surf.get()));
          draw::Tag(l.tex.get());
          if (l.tex) SDL_SetTextureBlendMode(l.tex.get(), SDL_BLENDMODE_BLEND);
        }
      }
    }
    auto& slot = labels[key] = std::move(l);
    return slot.tex ? &slot : nullptr;
  }

  void EvictLabels() {
    const long keep = std::max(1, settings.textCacheFrames);
    std::erase_if(labels, [&](const auto& kv) { return frame - kv.second.used > keep; });
    // Labels that change every frame (timers) must not pile up either.
    if (labels.size() > kMaxTextCache)
      std::erase_if(labels, [&](const auto& kv) { return kv.second.used < frame; });
  }

  // --- drawing

  // Canvas (y up) to SDL target coordinates (y down).
  static SDL_FPoint ToTarget(Vec3 p) { return {p.x, static_cast<float>(Screen::height) - p.y}; }

  // The point moved to the nearest corner of a pixel of the output. The
  // software renderer fills triangles by whole pixels, so a mesh whose
  // corners sit on pixel corners has no gaps along its inner edges.
  SDL_FPoint OnPixel(SDL_FPoint p) const {
    return {std::round(p.x * pixelScaleX) / pixelScaleX, std::round(p.y * pixelScaleY) / pixelScaleY};
  }

  // Copies `src` of `tex` onto the quad turned by `rot` degrees about its pivot.
  void Copy(SDL_Texture* tex, const SDL_Rect* src, const Quad& q, float rot, bool flipX, bool flipY) {
    SDL_FRect dst{q.left, static_cast<float>(Screen::height) - (q.bottom + q.h), q.w, q.h};
    SDL_FPoint pivot = ToTarget(q.pivot);
    SDL_FPoint center{pivot.x - dst.x, pivot.y - dst.y};
    int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    // Canvas angles turn anticlockwise with y up; SDL's turn clockwise with y down.
    draw::CopyEx(r, tex, src, &dst, -rot, &center, static_cast<SDL_RendererFlip>(flip));
  }

  // A pie from the top, clockwise, over `fill` of the full turn.
  void Pie(SDL_Texture* tex, const Quad& q, float rot, float fill, SDL_Color c, bool flipX, bool flipY) {
    const float hw = q.w / 2, hh = q.h / 2;
    const Vec3 mid{q.left + hw, q.bottom + hh};
    const float sweep = fill * 2 * kPi;
    // Sample at the rectangle's corners so every segment stays on one edge.
    const float corner = std::atan2(hw, hh);
    std::vector<float> angles{0};
    for (float a : {corner, kPi - corner, kPi + corner, 2 * kPi - corner})
      if (a < sweep) angles.push_back(a);
    angles.push_back(sweep);
    auto vertex = [&](Vec3 p) {
      float u = q.w > 0 ? (p.x - q.left) / q.w : 0, v = q.h > 0 ? (q.bottom + q.h - p.y) / q.h : 0;
      if (flipX) u = 1 - u;
      if (flipY) v = 1 - v;
      Vec3 turned = q.pivot + RotateZ(p - q.pivot, rot);
      return SDL_Vertex{ToTarget(turned), c, SDL_FPoint{u, v}};
    };
    std::vector<SDL_Vertex> verts{vertex(mid)};
    for (float a : angles) {
      float dx = std::sin(a), dy = std::cos(a);
      float t = std::min(std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e30f,
                         std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e30f);
      verts.push_back(vertex(mid + Vec3{dx * t, dy * t}));
    }
    std::vector<int> idx;
    for (int i = 1; i + 1 < static_cast<int>(verts.size()); ++i) idx.insert(idx.end(), {0, i, i + 1});
    draw::Geometry(r, tex, verts.data(), static_cast<int>(verts.size()), idx.data(),
                       static_cast<int>(idx.size()));
  }

  // Nine pieces: corners at their size (scaled with the object), edges
  // stretched along themselves, the middle stretched both ways. They are one
  // mesh of 4 x 4 corners, so neighbouring pieces share their edges exactly
  // and no seam shows between them; the mesh turns about the object's pivot.
  void Sliced(SDL_Texture* tex, int tw, int th, float border, float sx, float sy, const Quad& q, float rot,
              SDL_Color c) {
    const float b = std::max(1.f, std::min({border, tw / 2.f, th / 2.f}));
    const float bx = std::min(b * sx, q.w / 2), by = std::min(b * sy, q.h / 2);
    const float u[4] = {0, b / tw, 1 - b / tw, 1};
    const float v[4] = {0, b / th, 1 - b / th, 1};  // from the top
    const float x[4] = {q.left, q.left + bx, q.left + q.w - bx, q.left + q.w};
    const float y[4] = {q.bottom + q.h, q.bottom + q.h - by, q.bottom + by, q.bottom};  // from the top
    SDL_Vertex verts[16];
    for (int row = 0; row < 4; ++row)
      for (int col = 0; col < 4; ++col) {
        const Vec3 turned = q.pivot + RotateZ(Vec3{x[col], y[row]} - q.pivot, rot);
        verts[row * 4 + col] = SDL_Vertex{OnPixel(ToTarget(turned)), c, SDL_FPoint{u[col], v[row]}};
      }
    int idx[54];
    int n = 0;
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) {
        const int a = row * 4 + col, b2 = a + 1, d = a + 4, e = d + 1;
        for (int k : {a, b2, e, a, e, d}) idx[n++] = k;
      }
    draw::Geometry(r, tex, verts, 16, idx, n);
  }

  void DrawImage(GameObject& o, const Image& img, const Xf& xf) {
    const float alpha = std::clamp(img.color.a * xf.alpha, 0.f, 1.f);
    const float fill = std::clamp(img.fillAmount, 0.f, 1.f);
    if (alpha < 0.5f / 255.f || fill <= 0) return;
    auto* rt = o.GetComponent<RectTransform>();
    if (!rt && img.sprite.empty()) return;
    Sprite* sp = img.sprite.empty() ? nullptr : &SpriteFor(img.sprite);
    // Without a rectangle a picture shows at its natural size.
    Vec3 size = rt ? rt->size : Sprites::Size(img.sprite);
    Vec3 pivotIn = rt ? rt->pivot : Vec3{0.5f, 0.5f};
    float w = size.x * std::fabs(xf.scale.x), h = size.y * std::fabs(xf.scale.y);
    if (w <= 0 || h <= 0) return;
    Quad q{xf.pos.x - pivotIn.x * w, xf.pos.y - pivotIn.y * h, w, h, xf.pos};

    SDL_Texture* tex = sp && sp->tex ? sp->tex.get() : white.get();
    if (!tex) return;
    int tw = sp && sp->tex ? sp->w : 1, th = sp && sp->tex ? sp->h : 1;
    const bool flipX = xf.scale.x < 0, flipY = xf.scale.y < 0;
    SDL_Color c{Byte(img.color.r), Byte(img.color.g), Byte(img.color.b), Byte(alpha)};
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex, c.a);

    if (fill < 1 && img.fillMethod == FillMethod::Radial360) {
      Pie(tex, q, xf.rot, fill, c, flipX, flipY);
      return;
    }
    if (const float border = BorderOf(img); border > 0 && fill >= 1 && sp && sp->tex && !flipX && !flipY) {
      const float ppu = img.pixelsPerUnit > 0 ? img.pixelsPerUnit : 1.f;
      Sliced(tex, tw, th, border, std::fabs(xf.scale.x) / ppu, std::fabs(xf.scale.y) / ppu, q, xf.rot, c);
      return;
    }
    SDL_Rect src{0, 0, tw, th};
    if (fill < 1 && img.fillMethod == FillMethod::Horizontal) {
      // The left part shows; with a mirrored picture that is the picture's right part.
      q.w *= fill;
      src.w = std::max(1, static_cast<int>(std::lround(tw * fill)));
      if (flipX) src.x = tw - src.w;
    } else if (fill < 1 && img.fillMethod == FillMethod::Vertical) {
      q.h *= fill;
      src.h = std::max(1, static_cast<int>(std::lround(th * fill)));
      if (!flipY) src.y = th - src.h;
    }
    Copy(tex, &src, q, xf.rot, flipX, flipY);
  }

  void DrawText(GameObject& o, const Text& t, const Xf& xf) {
    const float alpha = std::clamp(t.color.a * xf.alpha, 0.f, 1.f);
    if (t.text.empty() || alpha < 0.5f / 255.f) return;
    const float scale = std::fabs(xf.scale.y);
    const int px = std::min(512, static_cast<int>(std::lround(t.fontSize * scale)));
    if (px < 2) return;
    auto* rt = o.GetComponent<RectTransform>();
    float boxW = 0, boxH = 0, left = 0, bottom = 0;
    if (rt) {
      boxW = rt->size.x * std::fabs(xf.scale.x);
      boxH = rt->size.y * scale;
      left = xf.pos.x - rt->pivot.x * boxW;
      bottom = xf.pos.y - rt->pivot.y * boxH;
    }
    Label* l = LabelFor(t, px, rt ? std::max(1.f, boxW) : 0, rt ? std::max(1.f, boxH) : 0, scale);
    if (!l) return;
    const float w = static_cast<float>(l->w), h = static_cast<float>(l->h);
    float x;
    float y;  // bottom of the label
    if (rt) {
      x = t.align == TextAlign::Left    ? left
          : t.align == TextAlign::Right ? left + boxW - w
                                        : left + (boxW - w) / 2;
      y = bottom + (boxH - h) / 2;
      if (settings.recordLabels)
        drawn.push_back({o.Path(), t.text, {left, bottom, left + boxW, bottom + boxH}, {x, y, x + w, y + h},
                         l->px, l->lines});
    } else {
      x = xf.pos.x - w / 2;
      y = xf.pos.y - h / 2;
    }
    SDL_SetTextureColorMod(l->tex.get(), Byte(t.color.r), Byte(t.color.g), Byte(t.color.b));
    SDL_SetTextureAlphaMod(l->tex.get(), Byte(alpha));
    Copy(l->tex.get(), nullptr, Quad{x, y, w, h, xf.pos}, xf.rot, false, false);
  }

  // A location is drawn whole by its world, through its own camera.
  void DrawWorld(IsoWorld& world) {
    IsoDrawContext ctx;
    ctx.target = r;
    ctx.white = white.get();
    ctx.picture = [this](const std::string& name, int& w, int& h) -> SDL_Texture* {
      Sprite& s = SpriteFor(name);
      w = s.w;
      h = s.h;
      return s.tex.get();
    };
    ctx.text = [this](const std::string& text, Vec3 centre, int px, Color c) {
      plainText.text = text;
      Label* l = LabelFor(plainText, px, 0, 0, 1);
      if (!l) return;
      SDL_SetTextureColorMod(l->tex.get(), Byte(c.r), Byte(c.g), Byte(c.b));
      SDL_SetTextureAlphaMod(l->tex.get(), Byte(c.a));
      const float w = static_cast<float>(l->w), h = static_cast<float>(l->h);
      Copy(l->tex.get(), nullptr, Quad{centre.x - w / 2, centre.y - h / 2, w, h, centre}, 0, false, false);
    };
    DrawIsoWorld(ctx, world);
  }

  void DrawTree(GameObject& o, Xf xf) {
    if (auto* w = o.GetComponent<IsoWorld>()) {
      if (w->enabled && w->visible) DrawWorld(*w);
      return;
    }
    if (auto* g = o.GetComponent<CanvasGroup>()) xf.alpha *= g->alpha;
    // Nothing below a fully faded group can show.
    if (xf.alpha <= 0) return;
    if (auto* img = o.GetComponent<Image>(); img && img->enabled) DrawImage(o, *img, xf);
    if (auto* t = o.GetComponent<Text>(); t && t->enabled) DrawText(o, *t, xf);
    for (const auto& child : o.children()) {
      if (!child->activeSelf()) continue;
      Xf c = xf;
      c.pos = xf.pos + RotateZ(Vec3::Scale(xf.scale, child->localPosition), xf.rot);
      c.scale = Vec3::Scale(xf.scale, child->localScale);
      c.rot = xf.rot + child->localRotation;
      DrawTree(*child, c);
    }
  }

  void DrawEngine(Engine* engine) {
    ++frame;
    drawn.clear();
    SDL_RenderGetScale(r, &pixelScaleX, &pixelScaleY);
    if (!(pixelScaleX > 0)) pixelScaleX = 1;
    if (!(pixelScaleY > 0)) pixelScaleY = 1;
    const Color& bg = settings.background;
    SDL_SetRenderDrawColor(r, Byte(bg.r), Byte(bg.g), Byte(bg.b), Byte(bg.a));
    draw::Clear(r);
    if (engine) {
      for (Scene* s : engine->scenes().loadedScenes()) {
        if (!s) continue;
        for (const auto& root : s->roots) {
          if (!root->activeSelf()) continue;
          DrawTree(*root, Xf{root->localPosition, root->localScale, root->localRotation, 1});
        }
      }
    }
    EvictLabels();
  }

  void Notice(const std::string& text) {
    constexpr int kPx = 40, kMargin = 40, kPad = 24;
    TTF_Font* font = text.empty() ? nullptr : FontFor(kPx);
    if (!font) return;
    TTF_SetFontWrappedAlign(font, TTF_WRAPPED_ALIGN_LEFT);
    sdl::Surface surf(TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                     static_cast<Uint32>(Screen::width - 2 * kMargin)));
    if (!surf) return;
    sdl::Texture tex(SDL_CreateTextureFromSurface(r, surf.get()));
    if (!tex) return;
    const SDL_Rect band{0, Screen::height - surf->h - 2 * kPad - kMargin, Screen::width, surf->h + 2 * kPad};
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 210);
    SDL_RenderFillRect(r, &band);
    const SDL_Rect dst{kMargin, band.y + kPad, surf->w, surf->h};
    SDL_RenderCopy(r, tex.get(), nullptr, &dst);
  }
};

Renderer::Renderer(SDL_Renderer* target) : Renderer(target, Settings{}) {}

Renderer::Renderer(SDL_Renderer* target, Settings settings)
    : impl_(std::make_unique<Impl>(target, std::move(settings))) {}

Renderer::~Renderer() = default;

void Renderer::Draw(Engine& engine) { impl_->DrawEngine(&engine); }
void Renderer::Draw() { impl_->DrawEngine(Engine::CurrentOrNull()); }

Renderer::Changes Renderer::Compare() {
  draw::Sum sum;
  sum.Begin();
  impl_->DrawEngine(Engine::CurrentOrNull());
  sum.End();
  impl_->looked = std::move(sum.calls());
  Changes c;
  const std::vector<draw::Call>& now = impl_->looked;
  const std::vector<draw::Call>& shown = impl_->shown;
  if (!impl_->haveShown || now.size() != shown.size()) return c;
  draw::Box area;
  for (std::size_t i = 0; i < now.size(); ++i) {
    if (now[i] == shown[i]) continue;
    area.Join(now[i].area);
    area.Join(shown[i].area);
  }
  if (area.empty()) {
    c.any = false;
    c.whole = false;
    return c;
  }
  // Smoothed pictures reach a pixel past their rectangle.
  constexpr float kPad = 4;
  const float w = static_cast<float>(Screen::width), h = static_cast<float>(Screen::height);
  c.left = std::clamp(std::floor(area.left - kPad), 0.f, w);
  c.top = std::clamp(std::floor(area.top - kPad), 0.f, h);
  c.right = std::clamp(std::ceil(area.right + kPad), 0.f, w);
  c.bottom = std::clamp(std::ceil(area.bottom + kPad), 0.f, h);
  // Most of the canvas: drawing it whole costs no more.
  c.whole = (c.right - c.left) * (c.bottom - c.top) > 0.6f * w * h;
  if (c.right <= c.left || c.bottom <= c.top) {
    c.any = false;
    c.whole = false;
  }
  return c;
}

void Renderer::DrawChanges(const Changes& changes) {
  if (changes.any && !changes.whole) {
    const SDL_Rect clip{static_cast<int>(changes.left), static_cast<int>(changes.top),
                        static_cast<int>(changes.right - changes.left), static_cast<int>(changes.bottom - changes.top)};
    SDL_RenderSetClipRect(impl_->r, &clip);
    impl_->DrawEngine(Engine::CurrentOrNull());
    SDL_RenderSetClipRect(impl_->r, nullptr);
  } else if (changes.any) {
    impl_->DrawEngine(Engine::CurrentOrNull());
  }
  impl_->shown = impl_->looked;
  impl_->haveShown = true;
}

void Renderer::ForgetShown() { impl_->haveShown = false; }

void Renderer::DrawNotice(const std::string& text) { impl_->Notice(text); }

std::size_t Renderer::cachedTexts() const { return impl_->labels.size(); }
std::size_t Renderer::cachedSprites() const { return impl_->sprites.size(); }
const std::vector<Renderer::DrawnLabel>& Renderer::drawnLabels() const { return impl_->drawn; }

std::string Renderer::DefaultFontPath() {
  for (const char* p : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                        "/usr/share/fonts/dejavu/DejaVuSans.ttf",
                        "/usr/share/fonts/TTF/DejaVuSans.ttf",
                        "/usr/local/share/fonts/DejaVuSans.ttf"}) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(p, ec)) return p;
  }
  return {};
}

}  // namespace mc
