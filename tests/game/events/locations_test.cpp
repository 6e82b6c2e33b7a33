// The locations map, the new-cafe window and the location caption.
#include <cmath>

#include "events_test_support.h"
#include "tests/game/link_stand_ins.h"
#include "game/locations/location_caption.h"
#include "game/locations/locations_map.h"
#include "game/locations/new_cafe.h"

namespace mc::testing {
namespace {

// Each test starts at noon UTC on 5 January 2027 on a freshly built main board. The tests drive
// the windows by button or method and read the result from the stored values and from what the
// scene shows.
class LocationsTest : public EventsTest {
 protected:
  void SetUp() override {
    // Serve goes before Build, so the screen is built with the server time and the configuration
    // in force. The fatal check on map ends SetUp and the test body is then not run, so the tests
    // use map unchecked.
    Serve(Utc(2027, 1, 5, 12), SampleConfig());
    Build();
    map = Find<Locations>("GameField/Locations");
    ASSERT_TRUE(map);
  }
  Button* SlotButton(int i) { return Find<Button>("GameField/Locations/frame/slot" + std::to_string(i) + "/button"); }
  Locations* map = nullptr;
};

TEST_F(LocationsTest, OnlyOpenedCafesCanBeChosen) {
  map->Show();
  Frames(30);
  EXPECT_FALSE(ShownAt("GameField/TopBar"));
  EXPECT_FALSE(ShownAt("GameField/BottomBar"));
  ASSERT_EQ(map->locations.size(), 5u);
  EXPECT_TRUE(SlotButton(0)->interactable);
  // No Location is stored in this test, so the map falls back to the first cafe being the only
  // open one.
  for (int i = 1; i < 5; ++i) {
    EXPECT_FALSE(SlotButton(i)->interactable) << i;
    EXPECT_TRUE(ShownAt("GameField/Locations/frame/slot" + std::to_string(i) + "/button/padlock")) << i;
  }
  EXPECT_TRUE(ShownAt("GameField/Locations/frame/slot0/outline"));
  EXPECT_FALSE(ShownAt("GameField/Locations/frame/slot0/button/padlock"));
  map->Choose(3);  // locked: nothing
  EXPECT_EQ(Backend::GetInt("ActiveLocation", 0), 0);
  Press("GameField/Locations/frame/close");
  Frames(30);
  EXPECT_FALSE(map->visible());
  EXPECT_TRUE(ShownAt("GameField/TopBar"));
}

TEST_F(LocationsTest, ChoosingAnOpenedCafeMakesItTheActiveOne) {
  // Location is the highest opened index and ActiveLocation the one in use: with 2, slot 2 can be
  // pressed and slot 3 cannot.
  Backend::SetInt("Location", 2);
  Backend::SetInt("ActiveLocation", 2);
  map->Show();
  Frames(10);
  EXPECT_TRUE(ShownAt("GameField/Locations/frame/slot2/outline"));
  EXPECT_FALSE(ShownAt("GameField/Locations/frame/slot0/outline"));
  EXPECT_TRUE(SlotButton(2)->interactable);
  EXPECT_FALSE(SlotButton(3)->interactable);
  SlotButton(1)->Click();
  // The choice is stored and the outline moves within the click itself; only the closing takes
  // frames.
  EXPECT_EQ(Backend::GetInt("ActiveLocation", 0), 1);
  EXPECT_TRUE(ShownAt("GameField/Locations/frame/slot1/outline"));
  EXPECT_FALSE(ShownAt("GameField/Locations/frame/slot2/outline"));
  Frames(30);
  EXPECT_FALSE(map->visible());
  // The back key closes the map too.
  map->Show();
  Frames(10);
  engine_.input().PressKey(Key::Escape);
  Frames(30);
  EXPECT_FALSE(map->visible());
}

TEST_F(LocationsTest, TheNewCafeOpensTheNextLocationWithItsGifts) {
  struct Case { int opened; const char* gift; const char* key; };
  const Case cases[] = {{1, "basket_4", "GrantedBasket4"}, {2, "fishtank_4", "GrantedFishtank4"},
                        {3, "", ""}, {4, "tikihut_4", "GrantedTikihut4"}};
  for (const auto& c : cases) {
    std::string key;
    auto gifts = NewCafe::GiftsFor(c.opened, &key);
    std::vector<std::string> want = {"chest", "safe_1", "unlimenergy_1"};
    // The cafe's own gift goes second, after the chest: for 2 the list is chest, fishtank_4,
    // safe_1, unlimenergy_1. For 3 it stays at the three common items.
    if (*c.gift) want.insert(want.begin() + 1, c.gift);
    EXPECT_EQ(gifts, want) << c.opened;
    EXPECT_EQ(key, c.key) << c.opened;
  }
  CustomersStandIn row;
  Backend::SetInt("Location", 1);
  auto* cafe = Find<NewCafe>("GameField/NewCafe");
  ASSERT_TRUE(cafe);
  cafe->Show(*f);
  Frames(30);
  // Showing the window already opens the location: 1 becomes 2 in both values and the gift's flag
  // is set. Only the items wait for the button.
  EXPECT_EQ(Backend::GetInt("Location", 0), 2);
  EXPECT_EQ(Backend::GetInt("ActiveLocation", 0), 2);
  EXPECT_EQ(Backend::GetInt("GrantedFishtank4", 0), 1);
  EXPECT_EQ(row.deletes, 1);
  EXPECT_TRUE(f->IsPaused());
  EXPECT_EQ(TextAt("GameField/NewCafe/frame/title"), LocalizationLoader::Localize("newcafe"));
  EXPECT_EQ(cafe->container->childCount(), 4u);
  EXPECT_EQ(Backend::GetString("Inventory", ""), "");  // nothing before the button
  auto* get = Find<Button>("GameField/NewCafe/frame/getReward");
  get->Click();
  // A second click before any frame must not pay again; the inventory below holds each gift once,
  // each with a comma in front.
  get->Click();
  Frames(40);
  EXPECT_EQ(Backend::GetString("Inventory", ""), ",chest,fishtank_4,safe_1,unlimenergy_1");
  EXPECT_FALSE(cafe->visible());
}

TEST_F(LocationsTest, TheCaptionShowsItsTextsAndReportsWhenItHasGone) {
  ASSERT_TRUE(links::caption);
  int done = 0;
  links::caption->ShowLocationCaption("cafe1_title", "newcafe", [&] { ++done; });
  Frames(5);
  auto* cap = LocationCaption::instance.get();
  ASSERT_TRUE(cap && cap->visible());
  EXPECT_TRUE(f->IsPaused());
  EXPECT_EQ(TextAt("GameField/LocationCaption/back/chapterNumber"), LocalizationLoader::Localize("cafe1_title"));
  EXPECT_EQ(TextAt("GameField/LocationCaption/back/chapterTitle"), LocalizationLoader::Localize("newcafe"));
  Frames(60);  // a tap within three seconds
  EXPECT_FALSE(ShownAt("GameField/LocationCaption/back/tapToContinue"));
  Press("GameField/LocationCaption/back");
  EXPECT_EQ(done, 0);  // still fading
  Frames(60);
  EXPECT_FALSE(cap->visible());
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(ShownAt("GameField/LocationCaption/back/tapToContinue"));
  // After three seconds "tap to continue" pulses; the back key closes it.
  links::caption->ShowLocationCaption("cafe2_title", "newcafe", [&] { ++done; });
  Frames(210);
  ASSERT_TRUE(ShownAt("GameField/LocationCaption/back/tapToContinue"));
  const float a = Find<Text>("GameField/LocationCaption/back/tapToContinue")->color.a;
  // The opacity is the absolute sine of the time past three seconds, so it starts at 0 and never
  // turns negative: at 3.5 seconds it is about 0.48.
  EXPECT_NEAR(a, std::fabs(std::sin(cap->time - 3)), 0.05);
  engine_.input().PressKey(Key::Escape);
  Frames(60);
  EXPECT_EQ(done, 2);
  // A caption whose screen goes runs nothing more while it is torn down.
  links::caption->ShowLocationCaption("cafe3_title", "newcafe", [&] { ++done; });
  // The third caption has only just been asked for. Its callback must not run, and the link must
  // be empty afterwards; f points to a destroyed object from here on.
  GameObject::DestroyImmediate(f->gameObject());
  EXPECT_EQ(done, 2);
  EXPECT_FALSE(links::caption);
}

}  // namespace
}  // namespace mc::testing
