// Where the builders put what they add beside the board screen's own
// objects, so that every window of the screen sits in one draw and hit order
// with the open windows above the game and the message box above them all.
#pragma once

namespace mc {

class GameField;
class GameObject;

// Windows built beside the board screen's go just below its message box, so
// its questions stay on top (when they share a parent).
void BelowMessageBox(GameObject* window, GameField& f);
// Buttons built beside the board screen's go below every window of it.
void BelowWindows(GameObject* button, GameField& f);

}  // namespace mc
