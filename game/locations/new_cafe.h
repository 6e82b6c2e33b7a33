// The new-cafe window: opens the next location ("Location" + 1, which also
// becomes "ActiveLocation"), sends the story characters' cards away and
// hands out the new cafe's starting gifts into the inventory.
#pragma once
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"
#include "game/common/window_animation.h"
#include "game/common/windows.h"
#include "game/customers/new_level_slot.h"

namespace mc {

class GameField;

class NewCafe : public ComponentOf<NewCafe> {
 public:
  void Awake() override { Windows::Register(gameObject(), WindowRole::kPauses); }
  Ref<NewLevelSlot> slot;     // template of a gift's slot
  Ref<GameObject> frame;
  Ref<GameObject> container;  // where the slots go
  Ref<Text> title;
  Ref<Button> getReward;
  Ref<WindowAnimation> anim;
  Ref<GameField> board;
  std::vector<std::string> gifts;  // of the opening in progress

  // The gifts of a newly opened location (and the key that marks them given).
  static std::vector<std::string> GiftsFor(int location, std::string* grantedKey = nullptr);

  void Show(GameField& field);
  void GetReward();
  bool visible() const { return gameObject()->activeInHierarchy(); }
  void RemapRefs(const RefRemapper& r) override;

 private:
  bool given_ = false;
};

}  // namespace mc
