// A character that can come to the board as a customer.
//
// A regular character (collectable false) orders random catalogue items, has
// no level and a reward multiplier of 1; its completed orders are counted.
// A story character (collectable true) orders the items of the current story
// mission, collects experience (cards, bought levels), has a level, a reward
// multiplier that grows with it, a level-up price and an order allowance.
//
// The character's object name is its identifier; its stored keys begin with
// it: name+"_exp", name+"_order", name+"_max", name+"_unlock".
//
// Story orders come from the story runner through its link (links::story:
// StoryOrders, CompleteMission). Without a story runner a story character has
// no next order (GetNextOrder gives none) and CompleteOrder does nothing for it.
#pragma once
#include <climits>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "game/board/board_character.h"

namespace mc {

class GameField;
class Tile;

class SpriteCharacter : public ComponentOf<SpriteCharacter, BoardCharacter> {
 public:
  // The characters of a board are all SpriteCharacters; none for another kind.
  static SpriteCharacter* Of(BoardCharacter* c) { return dynamic_cast<SpriteCharacter*>(c); }
  static std::unique_ptr<BoardCharacter> Make() { return std::make_unique<SpriteCharacter>(); }

  int GetExp() const;
  void AddExp(int amount) override;
  // The last level: the highest whose start 15 × lvl − 50 is a 32-bit value.
  static constexpr int kMaxLvl = static_cast<int>((2147483647LL + 50) / 15);
  // Experience at which (0-based) level `lvl` begins; levels beyond the last
  // begin at the largest 32-bit value, which no stored experience passes.
  static int GetExpForLvl(int lvl);
  int GetLvl() const;
  int GetLevelupExp() const;
  void LevelupNoPlates();
  int GetLevelupPrice() const;
  float GetRewardMultiplier() const;
  void CompleteOrder();
  void AddMoreOrders(int c);
  int GetRemainingOrders() const;
  bool Unlocked() const;
  void Unlock();
  bool CollectableAndAvailable() const override;
  bool CanOrder() const { return true; }
  // Item templates of the next order; none for a regular character.
  std::optional<std::vector<Tile*>> GetNextOrder(GameField& field) const;

  // Reads the configuration of a story character on a board (`boardConfig`
  // of the board in front of the keys). Regular characters ignore it.
  void ApplyConfig(GameField& field);

  // Creation: a stored allowance replaces maxOrders.
  void Awake() override;
  // Board start: applies the configuration while a board controller exists.
  void Start() override;

 private:
  std::string Key(const char* suffix) const;
};

}  // namespace mc
