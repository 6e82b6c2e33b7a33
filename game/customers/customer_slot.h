// CustomerSlot: one card of the customers row. It shows one character, the
// items it orders (one order place each) and the reward, marks the orders
// that the board can serve, shows the complete button once every order can
// be served, and fades out when its order has been completed.
//
// A card is a copy of the designer-made card template; the parts below are
// objects of that template (each may be absent). The card's own rectangle is
// anchored at its left edge so that it grows to the right with its orders.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"

namespace mc {

class GameField;
class SpriteCharacter;
class Tile;

class CustomerSlot : public ComponentOf<CustomerSlot> {
 public:
  static constexpr float kOrderWidth = 200;   // one order place in the row's units
  static constexpr float kBaseWidth = 265;    // portrait area and margins
  static constexpr float kHeight = 225;
  static constexpr float kFrameMargin = 40;   // orders frame beyond its places
  static constexpr float kFrameHeight = 222;

  Ref<SpriteCharacter> character;
  std::vector<Ref<Tile>> orders;  // templates, in order of the order places
  int _reward = 0;                // sum of the order prices, before the multiplier

  // Order places; each has a child "icon" (picture) and "check" (mark), and is a button.
  std::vector<Ref<GameObject>> slots;
  Ref<GameObject> completeOrder;  // the complete button
  Ref<Image> portrait;
  Ref<Text> reward;
  Ref<GameObject> rewardFrame;
  Ref<Image> orderback;
  Ref<GameObject> slotContainer;  // holds the order places (fading group)
  Ref<GameObject> ordersFrame;    // the frame behind them (fading group)
  Ref<GameObject> coinIcon;       // a picture with a hidden child "fx"
  Ref<GameObject> coinSlot, xpIcon, locked, lvlObject;
  Ref<Image> frame, framegold, framevip;

  bool hide = false;          // fading out after completion
  bool happy = false;         // the portrait shows the happy picture
  bool animateColor = false;  // every order is ready
  std::function<void()> evOnHide;
  // The order is being completed: its items are taken, so it is never
  // matched or completed again.
  bool completing = false;

  // Adds one order: a random orderable item, or `forceOrder` when given.
  void Order(GameField& gf, Tile* forceOrder);
  int GetReward() const;
  bool CanServe(const Tile* tile) const;
  bool CanServe(const std::string& itemName) const;
  // Marks the first order of this name that is not marked yet.
  bool Serve(const Tile* tile);
  bool Serve(const std::string& itemName);
  void ClearOrders();
  bool CheckOrderComplete(GameField& gf);
  // ClearOrders, Serve for every order that `served` marks (by order place)
  // and CheckOrderComplete in one go, touching only what changes: the
  // update-orders frame's matching. Cards are matched in row order, so the
  // ready cards before this one are already known.
  bool Match(GameField& gf, const std::vector<char>& served);
  bool OrderCompleted() const { return animateColor; }
  void Happy() { happy = true; }
  // Starts the fade-out and tells the character its order is done.
  void CompleteOrder(std::function<void()> onHide);
  // Starts the fade-out only (the character was told already).
  void StartFadeOut(std::function<void()> onHide);

  // The world position of order place `i` (its icon), for the flights.
  Vec3 OrderPlacePosition(std::size_t i) const;
  int CheckedCount() const;
  bool IsStoryCard() const;
  // Width the card takes in the row (its rectangle, set each frame).
  float Width() const;

  void Awake() override;
  void Start() override;
  void Update() override;
  void RemapRefs(const RefRemapper& r) override;

 private:
  void Fade(float dt);
  void WireOrderPlace(GameField& gf, std::size_t i, Tile* item);
  void WireComplete(GameField& gf);
  // Moves the card directly after the story cards and the ready cards
  // that stand before it.
  void MoveToReadyCards();
  GameObject* Check(std::size_t i) const;
  // The "check" child of each order place, looked up once.
  mutable std::vector<Ref<GameObject>> checks_;
  float framesAlpha_ = -1, containerAlpha_ = -1;  // levels last applied as scales
  int shownReward_ = -1;
};

}  // namespace mc
