// The character window (CustomerInfo) and the collection (Characters).
//
// The character window shows one story character: its portrait, level,
// multiplier, typical orders, card progress and order allowance. A card of
// the character opened from a loot box adds one experience point here; a
// level can also be bought for gems; each level raises the allowance by the
// character's `addOrders` and the multiplier by one. The first time a
// character has run out of orders, a four-step guide shows the level-up.
//
// The collection lists the board's story characters; an unlocked one opens
// its character window, the others show as unknown.
#pragma once
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/ui/ui.h"
#include "game/common/window_animation.h"

namespace mc {

class GameField;
class SpriteCharacter;

class CustomerInfo : public ComponentOf<CustomerInfo> {
 public:
  static inline Ref<CustomerInfo> instance;

  Ref<Text> header, info;
  Ref<Image> avatar;
  Ref<Text> lvl, nextLvl, coins;
  Ref<Image> expFill;
  Ref<Text> expProgress, missingCards, missingCardsConfirmation, ordersleft, currentOrders,
      levelupOrders, upgradePrice;
  Ref<GameObject> container;  // typical orders
  Ref<Image> icon;            // their template
  std::vector<Ref<GameObject>> currency;  // pictures named after a currency
  Ref<GameObject> framevip, vipCard, vipCard1, vipCard2;
  Ref<GameObject> bar, lvlIcon, fx, fx1;
  Ref<GameObject> confirmation;
  Ref<Button> upgrade, upgradeConfirm, upgradeClose;
  Ref<Button> help1, help2, help3, help4, help4_levelup;
  Ref<Button> addLvl, addPlates;
  Ref<Button> close, back;
  Ref<WindowAnimation> anim;
  Ref<GameField> board;

  Ref<SpriteCharacter> customer;  // the character shown
  bool canGoBack = true;          // false while the bar animates

  void Show(SpriteCharacter& c, bool addExp);
  void Close();
  // Buys the next level for gems (the confirmation's button).
  void BuyLevel();
  // Raises the character to its next level now (bought or free).
  void LevelupNow();
  // The level-up presentation.
  void LevelUp(bool newLevel);

  void Awake() override;
  void OnDestroy() override;
  void RemapRefs(const RefRemapper& r) override;

 private:
  void RefreshOrders();
  void RefreshLevel();
  void SetBarNow();
  float BarTarget() const;
  void Effect(const Ref<GameObject>& templ);
  void StartGuide();
  Routine AnimateBar();
  Routine PulseLevel();
  Routine LevelUpLater(bool newLevel);
  bool duplicate_ = false;
};

// One entry of the collection.
class CharacterSlot : public ComponentOf<CharacterSlot> {
 public:
  Ref<Image> avatar;
  Ref<Text> lvl, ordersleft;
  Ref<GameObject> unknown;
  Ref<Button> button;
  void RemapRefs(const RefRemapper& r) override { r(avatar); r(lvl); r(ordersleft); r(unknown); r(button); }
};

class Characters : public ComponentOf<Characters> {
 public:
  static inline Ref<Characters> instance;

  Ref<CharacterSlot> slot;      // template
  Ref<GameObject> list;         // the slots
  Ref<Button> close, back;
  Ref<WindowAnimation> anim;
  Ref<GameField> board;

  void Show(GameField& field);
  void Close();

  void Awake() override;
  void OnDestroy() override;
  void RemapRefs(const RefRemapper& r) override { r(slot); r(list); r(close); r(back); r(anim); r(board); }

 private:
  bool duplicate_ = false;
};

// "x 3.0": the multiplier with one decimal.
std::string MultiplierText(float m);
// The allowance as the windows show it ("∞" when unlimited).
std::string OrdersText(int remaining);

}  // namespace mc
