// One reward of the level window: the item's picture.
#pragma once
#include "engine/core/game_object.h"
#include "engine/ui/ui.h"

namespace mc {

class NewLevelSlot : public ComponentOf<NewLevelSlot> {
 public:
  Ref<Image> icon;
  std::string itemName;
  void RemapRefs(const RefRemapper& r) override { r(icon); }
};

}  // namespace mc
