// Staggered reveal.
#include "game/ui/show_hide_group_objects.h"

#include "engine/core/engine.h"
#include "game/ui/scale_tooltip.h"

namespace mc {

void ShowHideGroupObjects::Start() {
  if (hide) return;
  for (auto& o : list)
    if (o) o->SetActive(false);
}

void ShowHideGroupObjects::Update() {
  clock_ += Time::deltaTime();
  float perSecond = objectsPerSecond > 0 ? objectsPerSecond : 5;
  while (next_ < list.size() && clock_ >= delay + 0.1 + next_ / perSecond) {
    Handle(list[next_].get());
    ++next_;
  }
}

void ShowHideGroupObjects::Handle(GameObject* o) {
  if (!o) return;
  // The object's own animation is its grow-in tooltip, when it has one;
  // hiding has no animation of its own, so the object simply goes.
  if (hide) {
    o->SetActive(false);
    return;
  }
  o->SetActive(true);
  if (auto* tip = o->GetComponent<ScaleTooltip>()) tip->ResetTooltip();
}

}  // namespace mc
