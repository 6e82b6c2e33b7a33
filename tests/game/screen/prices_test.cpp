// Prices, places and text rules of the item actions, storage and inventory.
#include "game/board/info_panel.h"
#include "game/board/inventory_button.h"
#include "game/board/storage.h"
#include "game/customers/developer_panel.h"
#include "screen_test_support.h"

namespace mc {
namespace {

// The cases follow whole division by 15 with a floor of one: 14 / 15 gives 0 and is raised to 1,
// 29 / 15 gives 1, 59 / 15 gives 3. A started quarter minute is not charged.
TEST(SkipPrice, OneGemPerFifteenSecondsAtLeastOne) {
  struct Case { int seconds; int price; };
  for (Case c : {Case{1, 1}, Case{14, 1}, Case{15, 1}, Case{29, 1}, Case{30, 2}, Case{59, 3},
                 Case{60, 4}, Case{150, 10}, Case{3600, 240}})
    EXPECT_EQ(InfoPanel::SkipPrice(c.seconds), c.price) << c.seconds;
}

TEST(SkipPrice, TimeLabelSwitchesToMinutesAtSixty) {
  // Without text tables a key shows itself.
  EXPECT_EQ(InfoPanel::SkipTimeText(14), "14sshort");
  // The last value without a minutes part. From 60 on both parts are padded to two digits, so 150
  // seconds read as 02 and 30.
  EXPECT_EQ(InfoPanel::SkipTimeText(59), "59sshort");
  EXPECT_EQ(InfoPanel::SkipTimeText(60), "01mshort 00sshort");
  EXPECT_EQ(InfoPanel::SkipTimeText(150), "02mshort 30sshort");
}

// The cases fit 60 less the distance of the delay from zero, rounded up and held at 0: -0.5 leaves
// 59.5 and shows 60, -59.9 leaves 0.1 and shows 1, -75 shows 0.
TEST(BubbleTimer, SecondsLeftOnTheWatchButton) {
  struct Case { float delay; int left; };
  for (Case c : {Case{0, 60}, Case{-0.5f, 60}, Case{-1, 59}, Case{-59.9f, 1}, Case{-60, 0},
                 Case{-75, 0}, Case{5, 55}})
    EXPECT_EQ(InfoPanel::BubbleSecondsLeft(c.delay), c.left) << c.delay;
}

// Places are 5 + extra up to 11, the price is 25 + 10 * extra. With 9 extra the places stay at 11
// while the price still rises to 115.
TEST(StoragePlaces, FiveFreeUpToElevenAndRisingPrices) {
  struct Case { int extra; int places; int price; float height; };
  for (Case c : {Case{0, 5, 25, 350}, Case{1, 6, 35, 350}, Case{3, 8, 55, 450}, Case{6, 11, 85, 450},
                 Case{9, 11, 115, 450}})
  {
    EXPECT_EQ(Storage::Places(c.extra), c.places) << c.extra;
    EXPECT_EQ(Storage::PlacePrice(c.extra), c.price) << c.extra;
    // The height depends on the number of places, not on the extra ones: 350 for 5 and 6 places,
    // 450 for 8 and 11.
    EXPECT_FLOAT_EQ(Storage::FrameHeight(c.places), c.height) << c.extra;
  }
}

// Empty pieces between commas are dropped, so neither writer has to tidy the list and a lone comma
// means an empty inventory.
TEST(InventoryNames, LeadingAndTrailingCommasReadTheSame) {
  const std::vector<std::string> want{"chest", "shelf_5", "unlimenergy_1"};
  EXPECT_EQ(InventoryButton::Names(",chest,shelf_5,unlimenergy_1"), want);  // as AddItem writes
  EXPECT_EQ(InventoryButton::Names("chest,shelf_5,unlimenergy_1,"), want);  // as a removal writes
  EXPECT_EQ(InventoryButton::Names(",,chest,,shelf_5,unlimenergy_1,,"), want);
  EXPECT_TRUE(InventoryButton::Names(",").empty());
  EXPECT_TRUE(InventoryButton::Names("").empty());
}

class DeveloperKeyTest : public testing::ScreenTest {};

TEST_F(DeveloperKeyTest, StoresOneKeyValuePair) {
  EXPECT_TRUE(DeveloperPanel::SetDeveloperKey("Location:2"));
  EXPECT_EQ(Backend::GetString("Location"), "2");
  EXPECT_TRUE(Log::Contains("Setting Location to 2"));
}

TEST_F(DeveloperKeyTest, RefusesTextsThatCouldInjectKeys) {
  // Refused are the separators of the stored text, line breaks, more than one colon, and the key
  // PlayerPrefs even in a well-formed pair.
  const char* bad[] = {"Gems~!9999|Lvl:3", "a:b|Gems~!9999", "Energy:5\nGems:9", "a:b:c",
                       "key::value", "a\r:b", "PlayerPrefs:x"};
  for (const char* t : bad) {
    // Cleared for each text, so that an earlier refusal's line cannot satisfy the check.
    Log::ClearCaptured();
    EXPECT_FALSE(DeveloperPanel::SetDeveloperKey(t)) << t;
    EXPECT_TRUE(Log::Contains("Developer key refused")) << t;
  }
  // A refused text must not be stored in part either, such as its first pair alone.
  EXPECT_FALSE(Backend::HasKey("Gems"));
  EXPECT_FALSE(Backend::HasKey("a"));
  EXPECT_FALSE(Backend::HasKey("Energy"));
  // Texts without a value are not a setting at all.
  EXPECT_FALSE(DeveloperPanel::SetDeveloperKey("key:"));
  EXPECT_FALSE(Backend::HasKey("key"));
}

}  // namespace
}  // namespace mc
