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
