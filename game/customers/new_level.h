// The level window: the level-up (raises the stored level at once and pays
// the level's reward items through its reward button) or the progress view
// opened from the top bar. It also holds the hidden developer panel.
#pragma once
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "game/board/game_field.h"
#include "engine/ui/ui.h"
#include "game/common/window_animation.h"
#include "game/common/windows.h"
#include "game/customers/new_level_slot.h"

namespace mc {

class DeveloperPanel;

class NewLevel : public ComponentOf<NewLevel> {
 public:
  void Awake() override { Windows::Register(gameObject(), WindowRole::kPauses); }
  Ref<GameObject> newLvlIcon;  // shown for a level-up
  Ref<GameObject> title, lvlBox, framePicture;  // shown for the view
  Ref<Text> lvl, nextLvl, expText;
  Ref<Image> fill;
  Ref<Button> reward, close, back;
  Ref<CanvasGroup> rewardGroup;  // the reward button's opacity
  Ref<GameObject> rewards;       // row of reward slots
  Ref<NewLevelSlot> slot;        // template
  Ref<WindowAnimation> anim;
  Ref<Button> developerOpener;
  Ref<DeveloperPanel> developer;
  Ref<GameField> board;

  // The reward names of the last Show, given to the inventory on reward.
  std::vector<std::string> rewardNames;
  bool levelUp = false;

  void Show(GameField& field, bool newLvl);
  void RewardPressed();
  void CloseWindow();
  bool visible() const { return gameObject()->activeInHierarchy(); }
  bool closing() const { return anim && anim->closeWindow; }
  // A level-up whose reward has not been taken yet.
  bool rewardPending() const { return levelUp && !rewardTaken_; }

  void RemapRefs(const RefRemapper& r) override;

 private:
  void WireButtons();
  void FillProgress(GameField& field, int level);
  void FillRewards(GameField& field, int level);
  void LevelUp(GameField& field, int level);
  bool rewardTaken_ = false;
};

}  // namespace mc
