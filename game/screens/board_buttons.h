// The buttons of the board screen's bars, wired once when the screen starts.
//
// Buttons whose rule says "unless the tutorial window is shown" do nothing
// while the board tutorial's window is up. Windows of subsystems that this
// board does not have (tasks, shop, event, characters, delivery rush) are
// reached through the hooks below; an empty hook means the window does not
// exist, and the press then does nothing beyond its sound.
#pragma once
#include <functional>
#include <string>

#include "engine/core/game_object.h"
#include "game/board/game_field.h"

namespace mc {


class BoardButtons : public ComponentOf<BoardButtons> {
 public:
  Ref<GameField> board;  // the GameField on this object when none

  // Later subsystems fill these in; each may stay empty.
  std::function<bool()> chaptersLeft;      // the story has chapters left to play
  std::function<void()> openTasksWindow;   // spends a star on a mission step
  std::function<void()> openShop;
  std::function<void()> openEventWindow;   // the event board's own window
  std::function<void()> openCharacters;
  std::function<void()> openDeliveryRushInfo;
  std::function<void()> openDeliveryRush;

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

  // Switches the screen into location mode (the map button's work).
  void EnterLocationMode();
  // The message box shown when the story has no chapter left.
  void ShowChapterComplete();
  bool TutorialWindowShown() const;
  // This screen's hook, else the board's; no story runner means no chapter left.
  bool HasChaptersLeft() const;

  void RemapRefs(const RefRemapper& r) override { r(board); }

 private:
  GameField* Field();
  void OpenTasks();
};

}  // namespace mc
