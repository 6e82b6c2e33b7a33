// The developer panel hidden in the level window. Its opener toggles it on
// every fifth press while the configuration allows developer mode.
#pragma once
#include <functional>
#include <string>

#include "engine/core/game_object.h"
#include "game/board/game_field.h"
#include "engine/ui/input_field.h"
#include "engine/ui/ui.h"

namespace mc {

class NewLevel;

class DeveloperPanel : public ComponentOf<DeveloperPanel> {
 public:
  static constexpr int kPressesToToggle = 5;

  // Typed fields.
  Ref<InputField> gems, stars, exp, item;
  Ref<Button> addGemsStars, addItem, levels, activateEvents, showInt, showReward, verboseLogs,
      disableDeveloperMode;
  Ref<NewLevel> window;
  Ref<GameField> board;

  void OpenerPressed();
  void WireButtons();

  void AddGemsStars();
  void AddItem();
  void Levels();
  void ActivateEvents();
  void ShowInt();
  void ShowReward();
  void VerboseLogs();
  void DisableDeveloperMode();

  // Stores `text` ("key:value") as a string key. Refuses a text whose key or
  // value could break the stored mirror ("~", "|", a line break) or that has
  // more than one ":"; returns whether it was stored.
  static bool SetDeveloperKey(const std::string& text);

  void RemapRefs(const RefRemapper& r) override;

 private:
  GameField* Field() const;
  int presses_ = 0;
};

}  // namespace mc
