// Characters: experience, level curve, prices, allowance and configuration.
#include "game/customers/sprite_character.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "game/board/game_field.h"
#include "game/board/tile.h"
#include "game/common/links.h"
#include "game/services/backend.h"

namespace mc {

std::string SpriteCharacter::Key(const char* suffix) const { return gameObject()->name + suffix; }

int SpriteCharacter::GetExp() const { return Backend::GetInt(Key("_exp"), 0); }

// Added in 64 bits and kept between 0 and the largest int, so neither a large gain nor a negative
// amount can wrap the stored value.
void SpriteCharacter::AddExp(int amount) {
  const long long v = static_cast<long long>(GetExp()) + amount;
  Backend::SetInt(Key("_exp"), v < 0 ? 0 : static_cast<int>(std::min<long long>(v, INT_MAX)));
}

namespace {
constexpr int kTable[] = {0, 2, 5, 10, 15, 25, 40};
}  // namespace

int SpriteCharacter::GetExpForLvl(int lvl) {
  if (lvl < 0) return 0;
  if (lvl < 7) return kTable[lvl];
  // In 64 bits: 15 × lvl overflows 32 bits long before lvl does.
  return static_cast<int>(std::min<long long>(15LL * lvl - 50, INT_MAX));
}

int SpriteCharacter::GetLvl() const {
  if (!collectable) return 0;
  const int exp = GetExp();
  // GetExpForLvl(7) is 55. An experience of 69 gives (69 + 50) / 15 = 7 and 70 gives 8, just where
  // level 8 begins.
  if (exp >= GetExpForLvl(7)) {
    // From level 7 on the curve is a straight line: solved, not searched,
    // so that any stored experience ends in one step, at the last level.
    return static_cast<int>(std::min<long long>((static_cast<long long>(exp) + 50) / 15, kMaxLvl));
  }
  // Reached only below 55 experience, so the search stops at level 6 at the latest. With 12 it
  // stops at level 3, which begins at 10, since the next begins at 15.
  int l = 0;
  while (GetExpForLvl(l + 1) <= exp) ++l;
  return l;
}

int SpriteCharacter::GetLevelupExp() const {
  return static_cast<int>(std::max<long long>(
      static_cast<long long>(GetExpForLvl(GetLvl() + 1)) - GetExp(), 0));
}

// Moves the experience exactly to the start of the next level: 12 becomes 15, and progress within
// the old level is not carried over.
void SpriteCharacter::LevelupNoPlates() {
  if (GetLvl() >= kMaxLvl) return;  // the last level has no next one
  Backend::SetInt(Key("_exp"), GetExpForLvl(GetLvl() + 1));
}

// The price follows the experience still missing, so it falls as cards are collected. With 3
// missing, a multiplier of 3, a chest price of 50 and a factor of 100 it is 3 × 150 × 100 / 100 =
// 450.
int SpriteCharacter::GetLevelupPrice() const {
  const int missing = GetLevelupExp();
  const int factor = legendary ? Backend::LegendaryLevelupFactor : Backend::CollectableLevelupFactor;
  // 32-bit floating point, in this order, then truncated; the product of
  // the missing experience and the chest price is taken in 64 bits and the
  // result kept within the 32-bit range.
  const float price = multiplier *
                      static_cast<float>(static_cast<long long>(missing) * Backend::ChestPrice) *
                      static_cast<float>(factor) / 100.0f;
  // INT_MAX itself rounds up to 2^31 as a float, and converting that to int is undefined; the same
  // holds for a value that is not a number, which a clamp would let through.
  constexpr float kLargest = 2147483520.0f;  // the largest float below 2^31
  if (std::isnan(price)) return 0;
  return static_cast<int>(std::clamp(price, -kLargest, kLargest));
}

// The level is added to the multiplier, not multiplied: 3 at level 4 gives 7.
float SpriteCharacter::GetRewardMultiplier() const {
  return collectable ? multiplier + static_cast<float>(GetLvl()) : 1.0f;
}

void SpriteCharacter::CompleteOrder() {
  if (collectable) {
    links::story->CompleteMission();
    return;
  }
  Backend::SetInt(Key("_order"), Backend::GetInt(Key("_order"), 0) + 1);
}

void SpriteCharacter::AddMoreOrders(int c) {
  // An unlimited allowance stays unlimited; a limited one saturates instead
  // of wrapping round into "unlimited" or below.
  if (maxOrders <= 0) return;
  const long long v = static_cast<long long>(maxOrders) + c;
  maxOrders = static_cast<int>(std::clamp<long long>(v, 1, INT_MAX));
  Backend::SetInt(Key("_max"), maxOrders);
}

// INT_MAX stands for "no limit". The result can be negative when more orders are counted than
// allowed.
int SpriteCharacter::GetRemainingOrders() const {
  if (!collectable || maxOrders <= 0) return INT_MAX;
  const long long left = static_cast<long long>(maxOrders) - Backend::GetInt(Key("_order"), 0);
  return static_cast<int>(std::clamp<long long>(left, INT_MIN, INT_MAX));
}

bool SpriteCharacter::Unlocked() const { return Backend::GetInt(Key("_unlock"), 0) == 1; }
void SpriteCharacter::Unlock() { Backend::SetInt(Key("_unlock"), 1); }

bool SpriteCharacter::CollectableAndAvailable() const {
  return collectable && Unlocked() && !legendary;
}

// Names without a tile are left out, so the list may be shorter than the story's order or even
// empty, which is not the same as having no order.
std::optional<std::vector<Tile*>> SpriteCharacter::GetNextOrder(GameField& field) const {
  if (!collectable) return std::nullopt;
  auto cost = links::story->StoryOrders();
  if (!cost) return std::nullopt;
  std::vector<Tile*> out;
  for (const auto& name : *cost)
    if (Tile* t = field.FindTile(name)) out.push_back(t);
  return out;
}

void SpriteCharacter::Awake() {
  if (Backend::HasKey(Key("_max"))) maxOrders = Backend::GetInt(Key("_max"), maxOrders);
  const int done = Backend::GetInt(Key("_order"), 0);
  if (maxOrders >= 1 && done > maxOrders) {
    // More orders done than allowed lifts the allowance to one above the count: with 5 allowed and
    // 8 done it becomes 9, leaving one order.
    maxOrders = done == INT_MAX ? INT_MAX : done + 1;
    Backend::SetInt(Key("_max"), maxOrders);
  }
}

void SpriteCharacter::Start() {
  if (GameField* f = GameField::instance.get()) ApplyConfig(*f);
}

void SpriteCharacter::ApplyConfig(GameField& field) {
  if (!collectable) return;
  const std::string& bc = field.boardConfig;
  if (addOrders >= 1 && !prefix.empty()) {
    addOrders = Backend::RemoteGetInt(bc + prefix + "_add", addOrders);
    if (addOrders <= 0) addOrders = 1;
  }
  if (maxOrders >= 1 && !prefix.empty()) {
    const int configured = Backend::RemoteGetInt(bc + prefix + "_max", maxOrders);
    // Configuration can only raise the allowance, so one already enlarged by AddMoreOrders is not
    // cut back. With 12 stored, a configured 10 changes nothing.
    if (configured > maxOrders) {
      maxOrders = configured;
      Backend::SetInt(Key("_max"), maxOrders);
    }
  }
  const std::string list = prefix.empty() ? "" : Backend::RemoteGetString(bc + prefix + "_orders", "");
  if (!list.empty()) {
    auto names = text::Split(list, ',');
    std::vector<Ref<Tile>> made;
    // The new list is as long as the configured one. An unknown name keeps the order already at
    // that place, and beyond the old list "set_1_3" stands in.
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (Tile* t = field.FindTile(names[i])) {
        made.emplace_back(t);
      } else if (i < orders.size()) {
        made.push_back(orders[i]);
      } else {
        made.emplace_back(field.FindTile("set_1_3"));
      }
    }
    orders = std::move(made);
  }
  // These keys carry no character prefix, so one factor serves all legendary characters of a board
  // and another the rest of its story characters.
  const std::string factor = legendary ? Backend::RemoteGetString(bc + "LegendaryFactor", "5")
                                       : Backend::RemoteGetString(bc + "CollectableFactor", "3");
  if (auto v = text::ParseDouble(factor)) {
    multiplier = static_cast<float>(*v);
  } else {
    Log::Warn("Character factor \"" + factor + "\" is not a number; multiplier kept");
  }
}

}  // namespace mc
