// The sample content the customers' screen needs: the pictures its builders
// name, every character's portraits and texts, and orderable items at every
// level of the main board.
#include <filesystem>
#include <fstream>

#include "customers_test_support.h"
#include "engine/core/json.h"
#include "game/ui/screen_widgets.h"
#include "game/screens/customers_builders.h"
#include "game/customers/order_rules.h"

namespace mc {
namespace {

// The first text column of `key` in the main text table, or the key itself.
std::string English(const std::string& key) {
  std::ifstream in(std::string(MC_CONTENT_DIR) + "/text/main.tsv");
  std::string line;
  while (std::getline(in, line)) {
    const auto tab = line.find('\t');
    if (tab == std::string::npos || line.compare(0, tab, key) != 0 || tab != key.size()) continue;
    const auto end = line.find('\t', tab + 1);
    return line.substr(tab + 1, end == std::string::npos ? std::string::npos : end - tab - 1);
  }
  return key;
}

TEST(CustomersContent, EveryPictureTheScreenDrawsIsInTheContent) {
  for (const char* name : {"tutorial_hand", "tutorial_frame", "customer_order", "checkmark", "icon_star", "icon_gem",
                           "sparkle", "shop_row", "character_slot", "character_unknown", "icon_characters",
                           "icon_video", "icon_level", "lock"})
    EXPECT_TRUE(widgets::HasArt(name)) << name;
  std::ifstream in(std::string(MC_CONTENT_DIR) + "/catalogue/characters.json");
  const Json chars = Json::parse(in);
  for (const auto& c : chars["characters"]) {
    const std::string name = c["name"];
    for (const char* field : {"idle", "happy"})
      for (const auto& pic : c[field]) EXPECT_TRUE(widgets::HasArt(pic.get<std::string>())) << name << " " << field;
    EXPECT_TRUE(widgets::HasArt(c["avatar"].get<std::string>())) << name;
    EXPECT_NE(English(name + "_name"), name + "_name");
    EXPECT_NE(English(name + "_desc"), name + "_desc");
  }
  for (const char* key : {"serve", "renew", "free", "finished", "characters", "customerhelp1", "customerhelp4",
                          "levelupfree", "missingcards", "ordersleft", "wow1", "tutorial11"})
    EXPECT_NE(English(key), key) << key;
}

class MainBoardOrders : public testing::CustomersTest {};

TEST_F(MainBoardOrders, EveryLevelHasOrdersOfTheMainBoardsOwnChains) {
  // The sample catalogue, as the game builds it.
  GameObject* o = GameObject::Create("Backend");
  backend = o->AddComponent<Backend>();
  backend->enabled = false;
  backend->ApplyServerTime(DateTime::FromCivil(2026, 12, 23, 12, 0, 0));
  Backend::SetString("Board", ";");
  screen = BuildBoardScreen(*engine_.scenes().persistentScene(), BoardCoreOptions{});
  ASSERT_TRUE(screen.ok()) << screen.error;
  f = screen.field;
  std::size_t before = 0;
  for (int lvl = 0; lvl <= 10; ++lvl) {
    auto orders = OrderCandidates(*f, lvl, 0, 1);
    EXPECT_FALSE(orders.empty()) << lvl;
    EXPECT_GE(orders.size(), before) << lvl;  // a level never takes an order away
    before = orders.size();
    for (const auto& c : orders) {
      const std::string chain = f->TileSequenceName(c.item->gameObject()->name);
      EXPECT_TRUE(BoardDealsIn(*f, chain)) << c.item->gameObject()->name;
      EXPECT_NE(chain, "balloon");
    }
  }
  // The tutorial's first order is orderable at its start.
  bool tutorialItem = false;
  for (const auto& c : OrderCandidates(*f, 0, 0, 1)) tutorialItem |= c.item->gameObject()->name == "optic_1";
  EXPECT_TRUE(tutorialItem);
  EXPECT_EQ(OrderValue(*f, "optic_3", 0, 0), 1);  // the only orderable optic at level 0 comes first
}

}  // namespace
}  // namespace mc
