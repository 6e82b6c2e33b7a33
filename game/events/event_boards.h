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
// board controller, so they never take over.
#pragma once
#include <string>

namespace mc {

class GameField;

// Whether a window of the timed events (an event window, the rush's intro
// or rush window) is open on `field`: the events' pop-ups wait for each
// other instead of opening one over the other.
bool EventWindowShown(const GameField& field);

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

 private:
  static inline std::string wipedBoard_;
  static inline bool returning_ = false;
};

}  // namespace mc
