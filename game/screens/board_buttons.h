// The buttons of the board screen's bars, wired once when the screen starts.
//
// Buttons whose rule says "unless the tutorial window is shown" do nothing
// while the board tutorial's window is up. The windows a press opens belong
// to the subsystems below the screen; those this board does not have (the
// shop, the characters, the event's or the rush's windows) are none, and the
// press then does nothing beyond its sound.
#pragma once
#include <string>

#include "engine/core/game_object.h"
#include "game/board/game_field.h"

namespace mc {

class Characters;
class DeliveryRush;
class DeliveryRushInfo;
class RenovationView;
class Shop;
class TheFair;

class BoardButtons : public ComponentOf<BoardButtons> {
 public:
  Ref<GameField> board;  // the GameField on this object when none

  // The windows of this screen that the presses open (each may be none).
  Ref<mc::Shop> shop;  // (Shop() is a press)
  Ref<Characters> characters;
  Ref<TheFair> eventWindow;           // the event board's own window
  Ref<DeliveryRushInfo> rushInfo;
  Ref<DeliveryRush> rushIntro;
  // On an event board there is no story: the map goes to the event's own
  // location, and the tasks window's place is taken by its renovation view.
  Ref<RenovationView> eventRenovation;

  // Wires every button and hides those that start hidden.
  void WireAll();

  // The presses, one per button.
  void Settings();
  void AddEnergy();
  void AddCoins();
  void AddLvl();
  void StorageButton();
  void Shop();
  void Collectables();
  void Cafes();
  void Renovation();
  void RenovationBack();
  void Map();
  void PlayButton();
  void DeliveryRushPlay();
  void DeliveryRushMainScreen();
  void MainGame();

  // The message box shown when the story has no chapter left.
  void ShowChapterComplete();
  bool TutorialWindowShown() const;
  // An event board always has its location; the main board while the story
  // has chapters left (no story runner: none).
  bool HasChaptersLeft() const;

  void RemapRefs(const RefRemapper& r) override;

 private:
  GameField* Field();
  void OpenTasks();
  void OpenEventWindow();
};

}  // namespace mc
