// One entry of the chain window: a level of the chain, or an item the shown
// item makes or comes from. Items not found yet show the unknown mark.
#pragma once
#include "engine/core/game_object.h"
#include "engine/ui/ui.h"

namespace mc {

class ItemInfoSlot : public ComponentOf<ItemInfoSlot> {
 public:
  Ref<Image> frame;  // tinted for the shown item
  Ref<Text> lvl;
  Ref<Image> icon;
  Ref<GameObject> back;
  Ref<GameObject> unknown;
  std::string itemName;

  void RemapRefs(const RefRemapper& r) override { r(frame); r(lvl); r(icon); r(back); r(unknown); }
};

}  // namespace mc
