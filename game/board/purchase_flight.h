// A purchase shown: a copy of the bought thing's picture flies from where it
// was bought (a shop row, a window) to where it went (the inventory button,
// a top-bar counter), above every window, and is removed when it lands.
// The store holds the purchase from the start; the flight only shows it, and
// its arc comes from a LookRandom, never from the game's own draws.
#pragma once
#include <functional>

#include "engine/core/game_object.h"
#include "engine/core/vec.h"

namespace mc {

class GameField;

namespace purchase {

constexpr float kGrowth = 0.4f;  // how much the picture grows half way

// Where the board's inventory is shown: the inventory button, else the
// storage button, else the board's centre.
Vec3 InventoryPlace(const GameField& f);
// Flies a copy of `picture` (an object with an Image, at its own place and
// size on the screen) to where `to` says, asked at every step (the button
// it flies to may show or move while it flies); `landed` runs when it
// arrives. The copy is the board's child: a board torn down mid-flight takes
// it, and its callback, along.
GameObject* Fly(GameField& f, const GameObject& picture, std::function<Vec3()> to, std::function<void()> landed);
// The flight to the board's inventory (InventoryPlace, followed).
GameObject* FlyToInventory(GameField& f, const GameObject& picture);

}  // namespace purchase
}  // namespace mc
