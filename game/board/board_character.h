// A character of a board as the board itself knows it: the record that the
// catalogue reads from characters.json, and what a loot box does with the
// character it awards. The one kind the game makes is SpriteCharacter
// (game/customers), which adds the levels, the orders and the stored keys;
// the board builder hands the catalogue loader its maker.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"

namespace mc {

class Tile;

class BoardCharacter : public Component {
 public:
  float multiplier = 3;
  std::string prefix;
  bool collectable = false;
  bool legendary = false;
  int maxOrders = 0;
  int addOrders = 0;
  std::string avatar;               // portrait picture
  std::vector<Ref<Tile>> orders;    // typical orders shown in the character window
  std::vector<std::string> idle;    // portrait frames
  std::vector<std::string> happy;
  std::string currency = "star";    // "star" or "coin"
  std::string card;                 // item name of the character's card, or empty

  // A story character the player has unlocked and that is not legendary:
  // the pool a loot box falls back on.
  virtual bool CollectableAndAvailable() const = 0;
  virtual void AddExp(int amount) = 0;
};

// Makes a character whose fields the loader then fills.
using MakeCharacter = std::unique_ptr<BoardCharacter> (*)();

}  // namespace mc
