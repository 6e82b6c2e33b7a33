// Draws the scene tree of an engine onto an SDL renderer.
//
// The canvas is the logical portrait screen (Screen::width x Screen::height,
// origin bottom left, y up), scaled to the target by SDL's logical size.
// Every loaded scene is drawn in load order, each root depth-first with
// children after their parent, so what comes later lies on top; inactive
// objects and their subtrees are skipped. Images are pictures from
// <content>/art/<sprite>.png (or plain rectangles) tinted and faded by their
// fading groups, stretched or sliced; labels are DejaVuSans through SDL2_ttf,
// broken into lines at word boundaries and fitted to their rectangles.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/vec.h"

struct SDL_Renderer;

namespace mc {

class Engine;

// Left, bottom, right and top of a rectangle in canvas units.
struct RectBox {
  float left = 0, bottom = 0, right = 0, top = 0;
  bool Contains(const RectBox& o, float slack = 0) const {
    return o.left >= left - slack && o.right <= right + slack && o.bottom >= bottom - slack &&
           o.top <= top + slack;
  }
};

#ifdef MC_CONTENT_DIR
inline constexpr const char* kDefaultContentDir = MC_CONTENT_DIR;
#else
inline constexpr const char* kDefaultContentDir = "content";
#endif

class Renderer {
 public:
  struct Settings {
    std::string contentDir = kDefaultContentDir;
    std::string fontPath;  // empty: DejaVuSans from the system's fonts
    Color background = Color::Black();
    // A label texture unused for this many frames is dropped.
    int textCacheFrames = 120;
    // Keep drawnLabels() (the tests that check how labels fit turn it on).
    bool recordLabels = false;
  };

  // Draws onto `target`, which stays owned by the caller and must outlive this.
  explicit Renderer(SDL_Renderer* target);
  Renderer(SDL_Renderer* target, Settings settings);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Clears to the background and draws every loaded scene of `engine`.
  void Draw(Engine& engine);
  // The same for the current engine; only clears when there is none.
  void Draw();
  // What has changed since the frame last drawn by DrawChanges: Compare
  // sums up what Draw() would draw now without drawing it (every drawing
  // call's texture, modulation, rectangles and vertices, and the area it
  // may touch), and tells whether any call differs, and which area of the
  // canvas (y down) the differing calls cover, old and new. Labels and
  // pictures are made and kept on the way, ready for DrawChanges.
  struct Changes {
    bool any = true;
    bool whole = true;  // everything to draw again (the first frame, calls added or gone)
    float left = 0, top = 0, right = 0, bottom = 0;
  };
  Changes Compare();
  // Draws the frame the last Compare looked at: all of it, or only within
  // the changed area, leaving the rest of the target as the last frame
  // drew it (which the caller keeps: a target texture).
  void DrawChanges(const Changes& changes);
  // The next Compare reports everything changed (the target was lost).
  void ForgetShown();
  // Draws a message of the application's own (not the game's) over what is
  // drawn: white text on a dark band near the bottom of the canvas.
  void DrawNotice(const std::string& text);

  std::size_t cachedTexts() const;
  std::size_t cachedSprites() const;

  // A label of the last frame as it was drawn: the rectangle it had to keep
  // to and the rectangle its lines took, in canvas units before any turn.
  struct DrawnLabel {
    std::string path;  // the label's object
    std::string text;
    RectBox box, drawn;
    int px = 0;     // the font size it was drawn at
    int lines = 0;
  };
  // Every label with a rectangle drawn in the last frame, in drawing order
  // (with Settings::recordLabels; empty otherwise).
  const std::vector<DrawnLabel>& drawnLabels() const;

  // Reads the size of every PNG under <contentDir>/art from its header and
  // registers it with Sprites, named by its path below art/ without ".png".
  // Needs no window and no SDL. Returns how many were registered.
  static int RegisterArtSizes(const std::string& contentDir);
  // The first DejaVuSans found in the usual system folders, or empty.
  static std::string DefaultFontPath();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace mc
