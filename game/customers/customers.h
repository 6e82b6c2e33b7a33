// Customers: the controller of the customers row above the board.
//
// It chooses characters and places them as cards (copies of the board's card
// template `customerSlot`) in the row `customersArea`, generates their orders,
// matches every order against the board on each update-orders frame, stores
// the row under boardPrefix+"Customers" and restores it card by card, lays
// the row out and scrolls it, and completes orders: the items fly into the
// card, the reward is paid, the card fades out and the row is refilled.
//
// It lives on the board controller's object and reaches the board through
// `board`; the board reaches it through its screen link, the story through
// the customers link of game/common/links.h.
//
// Rewards are written to the store the moment the items are taken, so a
// restart during the flights never loses or repeats them; the flights only
// show them (the top bar holds the flying amounts back until they land).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/ui/ui.h"
#include "game/common/links.h"

namespace mc {

class CustomerSlot;
class GameField;
class SpriteCharacter;
class Tile;

class Customers : public ComponentOf<Customers>, public links::CustomersLink {
 public:
  static inline Ref<Customers> instance;
  static constexpr float kSpacing = 30;       // between cards in the row
  static constexpr float kScrollBack = 1500;  // units per second

  Ref<GameField> board;  // the GameField on this object when none

  // ------------------------------------------------------------ the row
  // A chapter was loaded: refresh the inventory, fill the row, clear the
  // item panel, let the tutorial run and re-match the orders.
  void InitCustomers() override;
  // Fills the row with new customers.
  void UpdateCustomers();
  // Re-matches every card against the board (the board then refreshes its
  // checkmarks and hints and saves).
  void UpdateOrders();
  // Restores the stored row after the board's items were placed.
  void RestoreCustomers();
  // Throws the row in memory away (the store was replaced by a cloud copy).
  void ForgetCustomers();
  int OrderValue(const std::string& name) const;
  SpriteCharacter* FindCharacter(const std::string& name) const;
  SpriteCharacter* FindUnusedCharacter2(bool collectable) const;
  bool AlreadyHaveCustomerOnBoard(const SpriteCharacter* c) const;
  bool AvailableOnCurrentLocation(const SpriteCharacter* c) const;
  int GetCustomersCount(bool collectable) const;
  // Lays the row out: its width and its cards side by side.
  void UpdateCustomersArea();
  // The scroll-back of the row after a card became ready, and the help hand.
  void MoveCustomersArea();
  void UpdateCollectableCustomersOnBoard();
  void RemoveCollectableCustomers();
  void DeleteCollectables() override;
  void ResetCustomers();
  // Every card of the row, in row order.
  std::vector<CustomerSlot*> Cards() const;
  // Some card can be served with `item` (the board's checkmarks).
  bool IsOrdered(const Tile* item) const;
  // Writes boardPrefix+"Customers" from the row (cards being completed are
  // already served and left out).
  void SaveRow() const;

  // ---------------------------------------------------------- rewards
  // Completes the card's orders (its complete button).
  void CompleteOrder(CustomerSlot& slot);
  // A mission step has been played: refill the row, then an advert or the
  // review request.
  void NextOrder() override;
  // A star was spent in the tasks window: to the location, play the step.
  void ApplyStar();
  int GetCaseReward() const override;
  void Wow();

  // The per-frame work of the board's frame loop (layout, scroll, drag).
  void Tick();

  void Awake() override;
  void OnDestroy() override;
  void RemapRefs(const RefRemapper& r) override { r(board); }

 private:
  GameField* Field() const;
  CustomerSlot* CreateCard(SpriteCharacter* c);
  void DestroyCard(CustomerSlot* card);
  void ReportQuest(const CustomerSlot& card, const char* what) const;
  // The star and gems an order pays (written to the store at once, held back
  // on the counters until their flights land).
  struct Paid {
    int stars = 0, gems = 0;
  };
  Paid PayReward(CustomerSlot& card);
  void FlyItem(CustomerSlot& card, Tile* item, std::size_t i, Paid paid);
  void RewardFlights(CustomerSlot& card, Paid paid);
  void Release(Paid paid);
  void CardHidden(CustomerSlot& card, GameObject* coinCopy);
  void Drag();
  void EnsureSetUp();
  void FollowBoardFade();
  Routine AnimateWow(Ref<GameObject> wow);

  // The names the row's cards (not being completed) order, kept for the
  // frame they were gathered in: the board's checkmarks ask for every item
  // right after the matching.
  const std::vector<const std::string*>& WantedNames() const;
  mutable std::vector<const std::string*> wanted_;
  mutable long wantedFrame_ = -1;
  bool setUp_ = false;  // the first frame's set-up has run
  // The drag that scrolls the row by hand.
  bool pressOnRow_ = false, dragging_ = false;
  float pressX_ = 0, rowAtPress_ = 0;
  int writtenWidth_ = -1;
  bool duplicate_ = false;
};

}  // namespace mc
