// The shop window and its daily deal (see daily_deal.h): one row per offer,
// purchases into the board's inventory, renewal every 12 hours of game time
// or at once for gems, and the renewal countdown.
//
// The deal is kept current every frame while the shop exists, whether or not
// its window is open, so that a new deal sets the shop button's dot.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/date_time.h"
#include "engine/core/game_object.h"
#include "engine/ui/ui.h"
#include "game/common/window_animation.h"
#include "game/customers/daily_deal.h"

namespace mc {

class GameField;

// One row of the shop window.
class ShopSlot : public ComponentOf<ShopSlot> {
 public:
  Ref<Image> icon;
  Ref<Text> left;
  Ref<Button> buyCoin, buyGem, buyFree;
  Ref<Text> priceCoin, priceGem;
  Ref<GameObject> checkmark;
  void RemapRefs(const RefRemapper& r) override {
    r(icon); r(left); r(buyCoin); r(buyGem); r(buyFree); r(priceCoin); r(priceGem); r(checkmark);
  }
};

class Shop : public ComponentOf<Shop> {
 public:
  static inline Ref<Shop> instance;

  Ref<ShopSlot> slot;            // row template
  Ref<GameObject> container;     // the rows
  Ref<Text> timer;               // the renewal countdown
  Ref<Button> renew, close, back;
  Ref<WindowAnimation> anim;
  Ref<GameField> board;

  std::vector<ShopItem> items;   // the offers shown

  void Show(GameField& field);
  // Renews the deal when forced or due, else refreshes the countdown.
  void UpdateDailyDeal(GameField& field, bool force);
  void Renew();
  void Buy(std::size_t offer, int code);
  void CloseWindow();
  bool visible() const { return gameObject()->activeInHierarchy(); }

  void Awake() override;
  void OnDestroy() override;
  void RemapRefs(const RefRemapper& r) override;

 private:
  void MakeDeal(GameField& field);
  // Rebuilds the rows from `items` (at once, the window stays as it is).
  void Rows();
  void Purchased(std::size_t offer);
  std::string startText_;                // the stored start last read
  std::optional<DateTime> start_;
  long long shownSeconds_ = -1;
  bool duplicate_ = false;
};

}  // namespace mc
