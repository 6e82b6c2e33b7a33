// A vertical scroll area without a stencil: `content` moves up and down
// inside the `viewport` rectangle by drags that start inside it, and every
// row of `list` that does not lie wholly inside the viewport is faded out
// (and takes no presses) while it is out, so a long list never draws over
// the rest of its window. Rows keep their shown flags: which rows exist is
// the window's business, what is visible of them is the scroll area's.
#pragma once
#include "engine/core/game_object.h"
#include "engine/ui/ui.h"

namespace mc {

class ScrollView : public ComponentOf<ScrollView> {
 public:
  Ref<GameObject> viewport;  // its rectangle is the visible band
  Ref<GameObject> content;   // moves; its height at build time is the rest
  Ref<GameObject> list;      // the rows, a child of content
  bool vertical = false;     // drags scroll only while set

  void ScrollToStart();
  // How far the content may move up: the rows' extent below the viewport.
  float Range() const;
  // Moves the content up by `dy` (down when negative), kept in range.
  void ScrollBy(float dy);
  // How far the content is moved up now.
  float Offset() const;
  // Lays the shown rows of `list` out top down from its origin, `spacing`
  // apart (rows need a rectangle), then culls them.
  void LayOut(float spacing);
  void Cull();

  void Update() override;
  void RemapRefs(const RefRemapper& r) override { r(viewport); r(content); r(list); }

 private:
  void Remember();
  bool known_ = false;
  float rest_ = 0;
  float extent_ = 0;  // height of the laid-out rows, in list units
  bool dragging_ = false;
  float lastY_ = 0;
};

}  // namespace mc
