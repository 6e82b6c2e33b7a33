// One place of the storage window: a stored item to put back, an empty
// place, or the offer to buy one more place.
#pragma once
#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"

namespace mc {

class StorageSlot : public ComponentOf<StorageSlot> {
 public:
  Ref<Image> icon;
  Ref<Button> info, place, buy;
  Ref<Text> price;
  int index = -1;
  std::string record;  // the stored record shown here, empty for a free place

  void RemapRefs(const RefRemapper& r) override { r(icon); r(info); r(place); r(buy); r(price); }
};

}  // namespace mc
