// The shop's daily deal: up to six board items, each sold a limited number
// of times for gems; its stored text and how a new deal is made.
//
// Stored form (boardPrefix+"DailyDeal"): per offer `name,count,price,code;`.
#pragma once
#include <string>
#include <vector>

namespace mc {

class GameField;

struct ShopItem {
  std::string name;
  int count = 0;  // purchases left
  int price = 0;  // per purchase
  int code = 2;   // 0 free for a rewarded advert, 1 stars, 2 gems
  bool operator==(const ShopItem&) const = default;
};

class DailyDeal {
 public:
  static constexpr int kMaxOffers = 6;
  static constexpr double kHours = 12;
  static constexpr int kRenewPrice = 20;

  static std::string Format(const std::vector<ShopItem>& items);
  // Reads the stored text; an offer that is not four fields with three
  // integers (parsed strictly) is skipped with a log line.
  static std::vector<ShopItem> Parse(const std::string& text);
  // The items a deal may offer: the first item of every chain and the second
  // of every chain with two or more, at the stored level and the board's
  // location, that customers do not order, that can be sold and are no
  // collectible; a first item must not be a generator.
  static std::vector<std::string> Candidates(GameField& field);
  // A new deal: candidates drawn at random without repeats, at most six.
  static std::vector<ShopItem> Make(GameField& field);
};

}  // namespace mc
