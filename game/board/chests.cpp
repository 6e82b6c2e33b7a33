// Chest offer.
#include "game/board/chests.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/board/game_field.h"
#include "game/board/purchase_flight.h"
#include "game/ui/screen_util.h"
#include "game/services/backend.h"

namespace mc {

// Sells chests for gems. Start writes the two prices and wires each button to Buy, which checks
// the count and the stored gem balance before it takes the price and puts the chests into the
// inventory of the board that Field finds. A sale ends with PulsePicture, a routine that runs on
// over the following fixed steps.
int Chests::ChestPrice() { return Backend::ChestPrice; }

GameField* Chests::Field() const { return board ? board.get() : GameField::instance.get(); }

void Chests::Start() {
  SetText(chest1Price, std::to_string(PriceFor(1)));
  SetText(chest10Price, std::to_string(PriceFor(10)));
  Wire(buy1, [this] { Buy(1); });
  Wire(buy10, [this] { Buy(10); });
}

void Chests::Buy(int count) {
  GameField* f = Field();
  if (count != 1 && count != 10) {
    Log::Warn("Chests: " + std::to_string(count) + " chests are not offered");
    return;
  }
  if (!f) return;
  // With a chest price of 20, one chest costs 20 and ten cost 9 * 20 = 180.
  const int price = PriceFor(count);
  const int gems = Backend::GetInt("Gems", 0);
  if (gems < price) {
    f->Message("notenoughgems");
    return;
  }
  Backend::SetInt("Gems", gems - price);
  ReportEvent("spend_hard", std::to_string(price), "bank_chest", "");
  ScreenSfx("order");
  for (int i = 0; i < count; ++i) f->AddItem("chest", false);
  const Ref<GameObject>& picture = count == 1 ? chest1 : chest10;
  if (picture && picture->activeInHierarchy())
    purchase::FlyToInventory(*f, *picture);
  StartRoutine(PulsePicture(picture));
}

Routine Chests::PulsePicture(Ref<GameObject> picture) {
  for (float p = 0; p < 1; p += Time::fixedDeltaTime / kPulseSeconds) {
    if (!picture) co_return;
    // The sine rises from 0 to 1 and falls back, so the scale goes from 0.5 to 0.55 at p = 0.5 and
    // returns.
    float s = 0.5f * (1 + 0.1f * std::sin(3.14159265f * p));
    picture->localScale = {s, s, 1};
    auto step = FixedStep();  // named: GCC 12 destroys co_await temporaries twice
    co_await step;
  }
  if (picture) picture->localScale = {0.5f, 0.5f, 1};
}

}  // namespace mc
