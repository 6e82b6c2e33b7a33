// Broken event and location content names the file, the entry and the field;
// damaged stored event keys never stop the screen.
#include "events_test_support.h"
#include "game/services/stored_time.h"
#include "game/events/delivery_rush.h"
#include "game/events/event_catalogue.h"
#include "game/locations/location_catalogue.h"

namespace mc::testing {
namespace {

// A bad event is left out with its fault; the good one after it stays.
TEST(EventContent, ABadEventIsLeftOutAndNamesItsField) {
  // This entry has to load without any fault of its own, because each case below expects exactly
  // one fault for the pair.
  const std::string good = R"({"eventScene": "good", "boardPrefix": "Good", "eventName": "GoodEvent"})";
  struct Case { std::string bad; const char* fault; };
  // An entry is named by its index until its eventScene can be read, and by that scene afterwards,
  // hence "event 0" in the first two cases and "event fair" later. The weekNo 99999999999 is a
  // proper JSON number but larger than a 32-bit int can hold, so it counts as a bad field just
  // like the text "x".
  const Case cases[] = {
      {"3", "event 0: field \"events\": not an object"},
      {R"({"boardPrefix": "Fair"})", "event 0: field \"eventScene\""},
      {R"({"eventScene": "fair", "eventName": "FairEvent"})", "event fair: field \"boardPrefix\""},
      {R"({"eventScene": "fair", "boardPrefix": "Fair", "eventName": "E", "weekNo": "x"})",
       "event fair: field \"weekNo\""},
      {R"({"eventScene": "fair", "boardPrefix": "Fair", "eventName": "E", "weekNo": 99999999999})",
       "event fair: field \"weekNo\""},
      {R"({"eventScene": "fair", "boardPrefix": "Fair", "eventName": "E", "colour": "red"})",
       "event fair: field \"colour\""},
      {R"({"eventScene": "fair", "boardPrefix": "Fair", "eventName": "E", "keysToClear": [""]})",
       "event fair: field \"keysToClear\""},
      {R"({"eventScene": "good", "boardPrefix": "B", "eventName": "F"})", "event good: field \"eventScene\": named twice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bad);
    std::vector<std::string> faults;
    // The twin comes after the good one; the others before it.
    const bool twin = c.bad.find("\"good\"") != std::string::npos;
    // A bad entry placed first has index 0, as the "event 0" faults expect, and shows that loading
    // goes on after it. The twin is placed second because the later of two equal scenes is the one
    // dropped.
    const std::string text = R"({"events": [)" + (twin ? good + "," + c.bad : c.bad + "," + good) + "]}";
    auto events = EventCatalogue::Load("events.json", text, faults);
    ASSERT_EQ(events.size(), 1u);
    // The twin shares the scene "good" but has the prefix "B", so the prefix tells which of the
    // two survived.
    EXPECT_EQ(events[0].boardPrefix, "Good");
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find(std::string("events.json: ") + c.fault), std::string::npos) << faults[0];
    EXPECT_NE(faults[0].find("the event is left out"), std::string::npos) << faults[0];
  }
  // Text that does not parse, an "events" that is no list and a top level that is no object all
  // end alike: no events and one fault against the file as a whole.
  for (const char* file : {"not json", R"({"events": 3})", R"([1, 2])"}) {
    std::vector<std::string> faults;
    EXPECT_TRUE(EventCatalogue::Load("events.json", file, faults).empty()) << file;
    ASSERT_EQ(faults.size(), 1u) << file;
    EXPECT_NE(faults[0].find("events.json: file: field \"events\""), std::string::npos) << faults[0];
  }
  std::vector<std::string> faults;
  auto sample = EventCatalogue::LoadFrom(MC_CONTENT_DIR, faults);
  EXPECT_TRUE(faults.empty());
  ASSERT_EQ(sample.size(), 2u);
  EXPECT_EQ(sample[0].boardPrefix, "Fair");
}

// A bad upgrade leaves its set (with what requires it), a location without
// a usable name, board or set is left out, and a bad look or price keeps
// its default: the locations after it keep their places.
TEST(EventContent, ABadLocationOrUpgradeIsLeftOutAndNamesItsField) {
  // The fragment has no braces and no name, so a case can wrap it with its own name and add
  // further fields such as "required".
  const std::string up = R"("at": [0, 0], "variants": ["a", "b"], "colors": ["#ffffff"])";
  // Set s holds two sound upgrades, so 2 is the count to expect wherever only the bad part was
  // dropped.
  const std::string sets = R"("upgradeSets": {"s": [{"name": "base", )" + up + R"(}, {"name": "floor", )" + up + "}]}";
  // The sets come in as text with their own key, so the later cases can swap in a damaged set
  // while the location stays the same.
  auto load = [&](const std::string& locations, const std::string& setsText, std::vector<std::string>& faults) {
    return LocationCatalogue::Load("locations.json", R"({"locations": [)" + locations + "], " + setsText + "}", faults);
  };
  const std::string good = R"({"name": "last", "upgrades": "s"})";
  // With kept true only the faulty field is given up and the location stays, making two with the
  // good one; with kept false the whole location goes and one is left.
  struct Case { std::string location; const char* fault; bool kept; };
  const Case locations[] = {
      {R"({"name": "cafe1", "upgrades": "none"})", "location cafe1: field \"upgrades\": no set none", false},
      {R"({"name": "cafe1", "board": 3})", "location cafe1: field \"board\"", false},
      {R"({"upgrades": "s"})", "location 0: field \"name\"", false},
      {R"({"name": "last"})", "location last: field \"name\": named twice", false},
      {R"({"name": "fair", "expHrDivider": 0})", "location fair: field \"expHrDivider\"", true},
      {R"({"name": "cafe1", "tint": "blue"})", "location cafe1: field \"tint\"", true},
      {R"({"name": "cafe1", "startPrice": -5})", "location cafe1: field \"startPrice\"", true},
      {R"({"name": "cafe1", "playScale": 1e300})", "location cafe1: field \"playScale\"", true},
      {R"({"name": "cafe1", "playOffset": [1e300, 0]})", "location cafe1: field \"playOffset\"", true},
  };
  for (const auto& c : locations) {
    SCOPED_TRACE(c.location);
    std::vector<std::string> faults;
    const bool twin = c.location.find("\"last\"") != std::string::npos;
    auto all = load(twin ? good + "," + c.location : c.location + "," + good, sets, faults);
    ASSERT_EQ(all.size(), c.kept ? 2u : 1u);
    // The good location is first when the twin follows it and last otherwise: index 1 after a kept
    // location, index 0 after a dropped one. Its two upgrades also tell it from the twin, which
    // names no set.
    EXPECT_EQ(all[twin ? 0 : all.size() - 1].name, "last");
    EXPECT_EQ(all[twin ? 0 : all.size() - 1].upgrades.size(), 2u);
    if (c.kept) {
      // All four fields are compared in every kept case, so a fault in one must not disturb the
      // others either.
      const LocationSpec defaults;
      EXPECT_EQ(all[0].expHrDivider, defaults.expHrDivider);
      EXPECT_EQ(all[0].startPrice, defaults.startPrice);
      EXPECT_EQ(all[0].playScale.x, defaults.playScale.x);
      EXPECT_EQ(all[0].playOffset.x, defaults.playOffset.x);
    }
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find(std::string("locations.json: ") + c.fault), std::string::npos) << faults[0];
  }
  // Upgrades: the bad one goes, and so does what requires it.
  struct Upgrade { std::string upgrade; const char* fault; std::size_t left; };
  // Each case leaves 2, the base and floor that stand before the added upgrade. For the second
  // "base" this means the earlier one stays and the later one goes.
  const Upgrade upgrades[] = {
      {R"({"name": "bad", "variants": ["a"], "colors": []})", "set s: upgrade bad: field \"at\"", 2},
      {R"({"name": "bad", "at": [0, 0], "variants": ["a"], "colors": ["#ffffff", "#000000"]})",
       "field \"colors\": more buttons than variants", 2},
      {R"({"name": "bad", )" + up + R"(, "required": ["wall"]})", "set s: upgrade bad: field \"required\": no upgrade wall", 2},
      {R"({"name": "base", )" + up + "}", "upgrade base: field \"name\": named twice", 2},
  };
  for (const auto& c : upgrades) {
    SCOPED_TRACE(c.upgrade);
    std::vector<std::string> faults;
    const std::string withBad = R"("upgradeSets": {"s": [{"name": "base", )" + up + R"(}, {"name": "floor", )" + up +
                                "}, " + c.upgrade + "]}";
    auto all = load(good, withBad, faults);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].upgrades.size(), c.left);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find(c.fault), std::string::npos) << faults[0];
  }
  {
    std::vector<std::string> faults;
    // Only a is malformed, its "at" being a number instead of a pair. Upgrade c is sound and names
    // an upgrade that is present in the text, so it falls only because b fell first. Each of the
    // three reports its own fault, and base alone remains.
    const std::string chain = R"("upgradeSets": {"s": [{"name": "base", )" + up + R"(}, {"name": "a", "at": 1}, )" +
                              R"({"name": "b", )" + up + R"(, "required": ["a"]}, {"name": "c", )" + up +
                              R"(, "required": ["b"]}]})";
    auto all = load(good, chain, faults);
    ASSERT_EQ(all.size(), 1u);
    ASSERT_EQ(all[0].upgrades.size(), 1u) << "b requires the bad a, c requires b";
    EXPECT_EQ(faults.size(), 3u);
  }
  for (const char* file : {"not json", R"({"locations": 3})"}) {
    std::vector<std::string> faults;
    EXPECT_TRUE(LocationCatalogue::Load("locations.json", file, faults).empty()) << file;
    EXPECT_EQ(faults.size(), 1u) << file;
  }
  std::vector<std::string> faults;
  auto sample = LocationCatalogue::LoadFrom(MC_CONTENT_DIR, faults);
  EXPECT_TRUE(faults.empty());
  int cafes = 0;
  // Each comparison adds 1 or 0, so locations on other boards may be in the content without
  // changing the count.
  for (const auto& l : sample) cafes += l.board == "main";
  EXPECT_EQ(cafes, 5);
}

// GoogleTest does not let TEST and TEST_F share a suite name, so the test that needs the events
// fixture gets its own.
class DamagedKeys : public EventsTest {};

TEST_F(DamagedKeys, DamagedEventTimesAreReadAsMissing) {
  Log::SetEcho(false);
  // No event runs by the calendar on a Wednesday, so an active start wrongly accepted from the
  // damaged key could show up as a running event below.
  Serve(Utc(2027, 1, 6, 12), SampleConfig());  // a Wednesday
  Backend::SetString("EventActiveStart", "yesterday");
  Backend::SetInt("Lvl", 4);
  WriteStoredTime("GameStart", Utc(2027, 1, 1));
  Backend::SetInt("DeliveryRushInfo", 1);
  Backend::SetString("DeliveryRushEnd", "12x");
  // GetOrder drops only the empty pieces between the commas; nope_9 comes back as it was stored.
  Backend::SetString("DeliveryRushOrder", ",,optic_1,,nope_9,");
  EXPECT_EQ(DeliveryRushInfo::GetOrder(), (std::vector<std::string>{"optic_1", "nope_9"}));
  DateTime start, end;
  EXPECT_FALSE(EventButton::EventProgress(start, end));  // the developer start is ignored
  Build();
  Frames(20);
  // A rush without a readable end is over, with its pause.
  EXPECT_FALSE(Backend::HasKey("DeliveryRushInfo"));
  // The pause is written anew when the rush is closed, and it must be readable even though the
  // stored end was not.
  EXPECT_TRUE(ReadStoredTime("DeliveryRushCooldown").has_value());
  // This overwrites the good pause just checked, so the next frames meet a damaged one with no
  // rush running.
  Backend::SetString("DeliveryRushCooldown", "~");
  Frames(5);
  EXPECT_FALSE(Backend::HasKey("DeliveryRushCooldown"));  // a damaged pause is over too
}

}  // namespace
}  // namespace mc::testing
