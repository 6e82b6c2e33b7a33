// The energy window: 100 energy for gems at a price that rises with every
// purchase, and the advert offer (no advert is ever ready in this build, so
// it answers with the not-ready message).
#pragma once
#include "engine/core/game_object.h"
#include "engine/ui/ui.h"
#include "game/common/window_animation.h"
#include "game/common/windows.h"

namespace mc {

class BuyEnergy : public ComponentOf<BuyEnergy> {
 public:
  void Awake() override { Windows::Register(gameObject(), WindowRole::kPauses); }
  static constexpr int kEnergyPerPurchase = 100;

  Ref<Text> price;       // the purchase price
  Ref<Text> adAmount;    // energy an advert would give
  Ref<Button> buy, advert, close, background;
  Ref<WindowAnimation> anim;

  void Show();
  void Buy();
  void Advert();
  // The close button, or the background when the configuration allows it.
  void CloseByButton();
  void CloseByBackground();

  bool visible() const { return gameObject()->activeInHierarchy(); }
  bool closing() const { return anim && anim->closeWindow; }
  // Price of the next purchase.
  static int CurrentPrice();
  // Energy the advert offer shows: 40, 30, 20, 10, then 5 for the day.
  static int AdvertEnergy();

  void RemapRefs(const RefRemapper& r) override {
    r(price); r(adAmount); r(buy); r(advert); r(close); r(background); r(anim);
  }

 private:
  void WireButtons();
  void ResetDailyAdvertCounter();
};

}  // namespace mc
