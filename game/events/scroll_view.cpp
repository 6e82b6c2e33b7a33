// Vertical scroll area.
#include "game/events/scroll_view.h"

#include <algorithm>

#include "engine/core/input.h"

namespace mc {

// Scrolls `content` by shifting its local y away from a rest height that is captured once, before
// the first move. LayOut places the rows and records the extent that Range needs, so ScrollBy has
// nowhere to go until a layout has run. Drags reach ScrollBy through Update, and moves and layouts
// end in Cull, which fades rows instead of clipping them.
void ScrollView::Remember() {
  if (known_ || !content) return;
  rest_ = content->localPosition.y;
  known_ = true;
}

void ScrollView::ScrollToStart() {
  Remember();
  if (content) content->localPosition.y = rest_;
  Cull();
}

float ScrollView::Offset() const { return content && known_ ? content->localPosition.y - rest_ : 0; }

float ScrollView::Range() const {
  auto* vp = viewport ? viewport->GetComponent<RectTransform>() : nullptr;
  if (!vp || !list || !content) return 0;
  // In world units, then in the units the content moves in.
  const float rows = extent_ * list->lossyScale().y;
  const float band = vp->size.y * viewport->lossyScale().y;
  const float unit = content->parent() ? content->parent()->lossyScale().y : 1;
  // Rows of 900 world units in a band of 600, under a parent scale of 2, leave (900 - 600) / 2 =
  // 150. Rows shorter than the band give 0.
  return std::max(0.0f, (rows - band) / std::max(1e-6f, unit));
}

void ScrollView::ScrollBy(float dy) {
  Remember();
  if (!content) return;
  const float next = std::clamp(Offset() + dy, 0.0f, Range());
  content->localPosition.y = rest_ + next;
  Cull();
}

void ScrollView::LayOut(float spacing) {
  Remember();
  if (!list) return;
  float y = 0;
  for (std::size_t i = 0; i < list->childCount(); ++i) {
    GameObject* row = list->GetChild(i);
    // Hidden rows take no space, so the shown ones close up.
    if (!row->activeSelf()) continue;
    auto* rt = row->GetComponent<RectTransform>();
    const float h = rt ? rt->size.y * row->localScale.y : 0;
    // Heights of 100 and 80 with a spacing of 6 put the rows at -50 and -146.
    row->localPosition.y = -y - h / 2;
    y += h + spacing;
  }
  // Takes off the spacing after the last row; with no row shown the negative result becomes 0.
  extent_ = std::max(0.0f, y - spacing);
  Cull();
}

void ScrollView::Cull() {
  auto* vp = viewport ? viewport->GetComponent<RectTransform>() : nullptr;
  if (!vp || !list) return;
  const auto band = vp->WorldBox();
  constexpr float kSlack = 2;
  for (std::size_t i = 0; i < list->childCount(); ++i) {
    GameObject* row = list->GetChild(i);
    auto* rt = row->GetComponent<RectTransform>();
    if (!rt) continue;
    auto* g = row->GetComponent<CanvasGroup>();
    if (!g) g = row->AddComponent<CanvasGroup>();
    const auto box = rt->WorldBox();
    // A row may stick out by up to 2 world units and still count as inside.
    const bool inside = box.bottom >= band.bottom - kSlack && box.top <= band.top + kSlack;
    g->alpha = inside ? 1.0f : 0.0f;
    g->blocksRaycasts = inside;
  }
}

void ScrollView::Update() {
  auto* vp = viewport ? viewport->GetComponent<RectTransform>() : nullptr;
  if (!vp) return;
  const Vec3 p = Input::mousePosition();
  if (Input::GetMouseButtonDown(0)) {
    dragging_ = vertical && vp->WorldBox().Contains(p);
    lastY_ = p.y;
  } else if (!Input::GetMouseButton(0)) {
    dragging_ = false;
  }
  if (dragging_ && vertical) {
    const float worldPerUnit = content && content->parent() ? content->parent()->lossyScale().y : 1;
    // The pointer moves in world units, the content in its parent's.
    ScrollBy((p.y - lastY_) / std::max(1e-6f, worldPerUnit));
    lastY_ = p.y;
  }
}

}  // namespace mc
