// Event boards: the fair and the Christmas event are board scenes of their
// own, each with a board controller that carries its own key prefix and
// configuration prefix. Only one board controller lives at a time:
//
//   main board --(let's go: load "fair")--> the main controller steps down
//   (everything it keeps is already in the store), the event scene's
//   controller takes over and survives scene changes like the main one;
//   event board --(maingame / the claim: load "game")--> the event
//   controller steps down and a new main controller starts from the store
//   (and reads startInCafeMode).
//
// Story location scenes that load beneath the main board never build a
// board controller, so they never take over. The event scene replaces the
// story's location scene; when the main board comes back, so does it. The
// story runs on the main board only: an event board builds no story windows.
#pragma once
#include <string>

namespace mc {

class GameField;

class EventBoards {
 public:
  // Called by a board scene before it builds its controller: the controller
  // of another board (another configuration prefix, "" for the main board)
  // steps down at once.
  static void TakeOver(const std::string& boardConfig);
  // Deletes every stored key that holds `prefix` (never with an empty
  // prefix). When that event's board is the one being played, it stops
  // saving and the game goes back to the main scene; the wipe runs once more
  // when the board has stepped down, so nothing it wrote while leaving stays.
  static void WipeEvent(const std::string& prefix);
  // Loads the main scene "game" once, however many callers ask before it loads.
  static void ReturnToMain();
  // Back to what a fresh process starts with (tests).
  static void ResetProcessState();
  // Loads the story's location scene again ("OverrideLocation", the one it
  // was in) when the main board comes back after an event board.
  static void RestoreStoryLocation();

 private:
  static inline std::string wipedBoard_;
  static inline bool returning_ = false;
};

}  // namespace mc
