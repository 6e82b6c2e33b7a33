// The locations map: one slot per cafe of the board; the cafes opened so far
// ("Location" is the highest) can be chosen as the one the player is in
// ("ActiveLocation"), the others show a padlock.
//
// The map fades in and out on its own clock (4 per second, opacity 2t, no
// scaling) and hides the board's top and bottom bars while it is open.
#pragma once
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"
#include "game/common/windows.h"

namespace mc {

class GameField;

class LocationSlot : public ComponentOf<LocationSlot> {
 public:
  int id = 0;
  Ref<Image> active, inactive;
  Ref<GameObject> button, padlock, outline;
  void RemapRefs(const RefRemapper& r) override { r(active); r(inactive); r(button); r(padlock); r(outline); }
};

class Locations : public ComponentOf<Locations> {
 public:
  void Awake() override { Windows::Register(gameObject(), WindowRole::kOverlay); }
  static constexpr float kSpeed = 4;
  static constexpr float kMaxT = 0.9f;

  Ref<GameObject> frame;
  Ref<Button> close, back;
  std::vector<Ref<LocationSlot>> locations;
  Ref<GameField> board;  // GameField::instance when none
  float t = 0;
  bool closing = false;

  void Show();
  void Choose(int index);
  void CloseWindow();
  bool visible() const { return gameObject()->activeInHierarchy(); }

  void Update() override;
  void RemapRefs(const RefRemapper& r) override;

 private:
  GameField* Board() const;
  void Apply();
  void ShowBars(bool shown);
};

}  // namespace mc
