// The user-interface layer: rectangles, pictures, labels, buttons, fading
// groups, layouts, pointer events and the hit test at a screen point.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/vec.h"

namespace mc {

// A rectangle centred on its object's position (size in local units, scaled
// by the object's world scale).
class RectTransform : public ComponentOf<RectTransform> {
 public:
  Vec3 size{100, 100, 0};
  Vec3 pivot{0.5f, 0.5f, 0};  // 0..1 within the rectangle
  // World-space corners: left, bottom, right, top.
  struct Box { float left, bottom, right, top;
    float width() const { return right - left; } float height() const { return top - bottom; }
    Vec3 center() const { return {(left + right) / 2, (bottom + top) / 2}; }
    bool Contains(Vec3 p) const { return p.x >= left && p.x <= right && p.y >= bottom && p.y <= top; }
  };
  Box WorldBox() const;
};

// Natural sizes of pictures by name; the content loader fills it.
class Sprites {
 public:
  static void SetSize(const std::string& sprite, float w, float h);
  static bool Has(const std::string& sprite);
  static Vec3 Size(const std::string& sprite);  // 100 x 100 when unknown
  static void Clear();
};

enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public ComponentOf<Image> {
 public:
  // First: the hit test reads it with the component's own flags.
  bool raycastTarget = true;
  std::string sprite;  // picture name (content/art/<name>.png) or empty for a plain rectangle
  Color color = Color::White();
  float fillAmount = 1;
  FillMethod fillMethod = FillMethod::Horizontal;
  // A sliced picture (frames, buttons, panels): this many picture pixels at
  // each edge keep their size, scaled with the object, and only the middle
  // stretches, so rounded corners stay round at any size. 0 takes the
  // picture's own border (content/art/borders.json, none for most
  // pictures); below 0 the whole picture stretches.
  float border = 0;
  // Picture pixels per local unit for the sliced edges: a picture inside a
  // window built in the window's own (smaller) units takes that window's
  // factor, so its edges come out as large on screen as everywhere else.
  float pixelsPerUnit = 1;
  // Resizes the rectangle to the picture's natural size.
  void SetNativeSize();
};

enum class TextAlign { Left, Center, Right };

// How a label keeps to its rectangle.
enum class TextFit {
  // Wrapped at the rectangle's width and drawn at the largest size, from
  // fontSize down to minFontSize, at which every line fits inside it.
  Shrink,
  // Wrapped at the width at fontSize; lines may run past the top and bottom.
  Overflow,
};

class Text : public ComponentOf<Text> {
 public:
  // First: the hit test reads it with the component's own flags.
  bool raycastTarget = false;
  std::string text;
  float fontSize = 36;
  Color color = Color::White();
  TextAlign align = TextAlign::Center;
  // Only a label with a rectangle is fitted; one without shows at its size.
  TextFit fit = TextFit::Shrink;
  float minFontSize = 10;
  // False keeps the text on one line (line breaks in it still count).
  bool wrap = true;
};

// A fading group: its alpha multiplies every picture and label below it.
class CanvasGroup : public ComponentOf<CanvasGroup> {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};

struct PointerEvent {
  Vec3 position;
  GameObject* target = nullptr;  // the object hit
};

// Components that want pointer events derive from this as well.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerEnter(const PointerEvent&) {}
  virtual void OnPointerExit(const PointerEvent&) {}
  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&) {}
  virtual void OnPointerClick(const PointerEvent&) {}
};

class Button : public ComponentOf<Button>, public PointerHandler {
 public:
  using Action = std::function<void()>;
  bool interactable = true;
  bool transition = true;  // pressed-state tint; boards turn it off on cells
  void AddListener(Action a) { listeners_.push_back(std::move(a)); }
  void RemoveAllListeners() { listeners_.clear(); }
  std::size_t listenerCount() const { return listeners_.size(); }
  // Runs the click as a press would (automation and tests use it too).
  void Click();
  void OnPointerClick(const PointerEvent&) override;
  bool IsInteractable() const;

 private:
  std::vector<Action> listeners_;
};

// Lays children out in index order on a grid: `columns` per row, rows
// downwards from the top left.
class GridLayout : public ComponentOf<GridLayout> {
 public:
  Vec3 cellSize{100, 100, 0};
  Vec3 spacing{0, 0, 0};
  int columns = 1;
  // A last row with fewer cells sits in the middle instead of at the left
  // (and so does a single short row).
  bool centreLastRow = false;
  void Update() override { Apply(); }
  void Apply();
};

// Lays active children out in a row (or a column) centred on the object.
class LinearLayout : public ComponentOf<LinearLayout> {
 public:
  bool vertical = false;
  float spacing = 10;
  float itemSize = 100;
  void Update() override { Apply(); }
  void Apply();
};

class EventSystem {
 public:
  // Installs the pointer phase into the current engine.
  static void Install();
  // Topmost object at a screen point that takes pointer events, or none.
  static GameObject* HitTest(Vec3 screenPoint);
  // Every raycast target under the point, topmost first.
  static std::vector<GameObject*> HitTestAll(Vec3 screenPoint);
  // True when the pointer is over any raycast target.
  static bool IsPointerOverUI();
  // Runs one pointer frame (called by the engine).
  static void Process();
  // The object the current press started on (for tests).
  static GameObject* pressed();
  // The topmost object that the pointer phase found under the pointer this
  // frame, or none. Between frames it stands for the last frame.
  static GameObject* pointerHit();
  static void Reset();
};

// Alpha after every fading group above the object.
float EffectiveAlpha(const GameObject* obj);
// Whether fading groups above the object let pointer events through.
bool BlocksRaycasts(const GameObject* obj);

}  // namespace mc
