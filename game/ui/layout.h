// Layout helpers of the widget kit: places objects by the edges of their
// parent's rectangle or of the screen, and lays rows and columns out by the
// objects' own sizes, so that builders say how things stand to each other
// instead of naming pixel positions.
//
// Sizes are the objects' rectangles (RectTransform) times their local scale;
// an object's pivot is honoured, so a card pivoted at its left edge lines up
// like any other.
#pragma once
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/vec.h"

namespace mc::layout {

// Along one axis: left or bottom, the middle, right or top. Spread (for the
// main axis of a row or column) shares the free room out evenly between the
// items and at both ends.
enum class Align { Start, Center, End, Spread };

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
  static Padding All(float p) { return {p, p, p, p}; }
  static Padding Sides(float x, float y) { return {x, x, y, y}; }
};

// The size an object takes in its parent's units (its rectangle times its
// local scale; zero without a rectangle).
Vec3 Extent(const GameObject* o);
// Moves `o` so that its rectangle sits at the `h` and `v` sides of its
// parent's rectangle, inside `pad`.
void Place(GameObject* o, Align h, Align v, Padding pad = {});
// The same against the screen's edges, whatever the parent is.
void AnchorToScreen(GameObject* o, Align h, Align v, Padding pad = {});
// Lays `items` (children of one parent) out left to right inside the
// parent's rectangle: `justify` along the row, `cross` across it, `spacing`
// between neighbours. Items that are hidden, or holders whose children are
// all hidden, take no room.
void Row(const std::vector<GameObject*>& items, float spacing, Align justify = Align::Center,
         Align cross = Align::Center, Padding pad = {});
// Top to bottom, the same way.
void Column(const std::vector<GameObject*>& items, float spacing, Align justify = Align::Center,
            Align cross = Align::Center, Padding pad = {});
// Whether an item of a row or column takes room (see Row).
bool TakesRoom(const GameObject* o);

// A row or column that keeps itself laid out: every frame its children (or
// the listed items) are laid out again, so a button that shows or hides
// moves the others aside instead of lying on them.
class RowLayout : public ComponentOf<RowLayout> {
 public:
  bool vertical = false;
  float spacing = 10;
  Align justify = Align::Center;
  Align cross = Align::Center;
  Padding padding;
  // Laid out in this order; empty takes the children in sibling order.
  std::vector<Ref<GameObject>> items;

  void Update() override { Apply(); }
  void Apply();
  void RemapRefs(const RefRemapper& r) override {
    for (auto& i : items) r(i);
  }
};

}  // namespace mc::layout
