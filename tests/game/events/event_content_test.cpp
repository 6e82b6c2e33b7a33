// Broken event and location content names the file, the entry and the field;
// damaged stored event keys never stop the screen.
#include "events_test_support.h"
#include "game/customers/stored_time.h"
#include "game/events/delivery_rush.h"
#include "game/events/event_catalogue.h"
#include "game/locations/location_builders.h"

namespace mc::testing {
namespace {

// Feeds Load one broken text per row. Each must give back an empty list and an error that holds
// the row's fault. The shipped content then has to load with no error at all, so a stricter check
// cannot quietly reject it.
TEST(EventContent, BrokenEventsNameTheirField) {
  struct Case { const char* text; const char* fault; };
  // Faults are matched as substrings, so a row pins only the part it spells out: the first fixes
  // the file name in front, the later ones just the entry and its field.
  const Case cases[] = {
      {"not json", "events.json: file: field \"events\": not a JSON object"},
      {R"({"events": 3})", "field \"events\": missing list"},
      {R"({"events": [{"boardPrefix": "Fair"}]})", "event 0: field \"eventScene\""},
      {R"({"events": [{"eventScene": "fair", "eventName": "FairEvent"}]})", "event fair: field \"boardPrefix\""},
      {R"({"events": [{"eventScene": "fair", "boardPrefix": "Fair", "eventName": "E", "weekNo": "x"}]})",
       "event fair: field \"weekNo\""},
      {R"({"events": [{"eventScene": "fair", "boardPrefix": "Fair", "eventName": "E", "colour": "red"}]})",
       "event fair: field \"colour\""},
      {R"({"events": [{"eventScene": "fair", "boardPrefix": "Fair", "eventName": "E", "keysToClear": [""]}]})",
       "event fair: field \"keysToClear\""},
      {R"({"events": [{"eventScene": "a", "boardPrefix": "A", "eventName": "E"},
                      {"eventScene": "a", "boardPrefix": "B", "eventName": "F"}]})", "event a: field \"eventScene\": named twice"},
  };
  for (const auto& c : cases) {
    std::string error;
    auto events = EventCatalogue::Load("events.json", c.text, error);
    // One bad entry empties the whole result: in the last row the first event "a" is dropped
    // together with its duplicate.
    EXPECT_TRUE(events.empty()) << c.text;
    EXPECT_NE(error.find(c.fault), std::string::npos) << error;
  }
  std::string error;
  auto sample = EventCatalogue::LoadFrom(MC_CONTENT_DIR, error);
  EXPECT_EQ(error, "");
  // Stops the test here on a wrong count, since the next line indexes the first entry.
  ASSERT_EQ(sample.size(), 2u);
  EXPECT_EQ(sample[0].boardPrefix, "Fair");
}

TEST(EventContent, BrokenLocationsNameTheirField) {
  // The well-formed rest of an upgrade, spliced into rows that are about something else, so that
  // only the missing "wall" or the repeated name is at fault. Its one colour for two variants
  // stays within the limit that the third row breaks with two colours for one variant.
  const std::string up = R"("at": [0, 0], "variants": ["a", "b"], "colors": ["#ffffff"])";
  // The text is a std::string here because some rows are joined at run time; a plain pointer would
  // outlive the joined text.
  struct Case { std::string text; const char* fault; };
  const Case cases[] = {
      {R"({"locations": [{"name": "cafe1", "upgrades": "none"}]})", "location cafe1: field \"upgrades\": no set none"},
      {R"({"locations": [], "upgradeSets": {"s": [{"name": "floor", "variants": ["a"], "colors": []}]}})",
       "set s: upgrade floor: field \"at\""},
      {R"({"locations": [], "upgradeSets": {"s": [{"name": "floor", "at": [0, 0], "variants": ["a"],
          "colors": ["#ffffff", "#000000"]}]}})", "field \"colors\": more buttons than variants"},
      {R"({"locations": [], "upgradeSets": {"s": [{"name": "floor", )" + up + R"(, "required": ["wall"]}]}})",
       "set s: upgrade floor: field \"required\": no upgrade wall"},
      {R"({"locations": [], "upgradeSets": {"s": [{"name": "a", )" + up + R"(}, {"name": "a", )" + up + R"(}]}})",
       "upgrade a: field \"name\": named twice"},
      {R"({"locations": [{"name": "fair", "expHrDivider": 0}]})", "location fair: field \"expDivider\""},
      {R"({"locations": [{"name": "cafe1", "tint": "blue"}]})", "location cafe1: field \"tint\""},
  };
  for (const auto& c : cases) {
    std::string error;
    auto all = LocationCatalogue::Load("locations.json", c.text, error);
    EXPECT_TRUE(all.empty()) << c.text;
    EXPECT_NE(error.find(c.fault), std::string::npos) << error;
  }
  std::string error;
  auto sample = LocationCatalogue::LoadFrom(MC_CONTENT_DIR, error);
  EXPECT_EQ(error, "");
  int cafes = 0;
  // The comparison adds 1 or 0, so locations on other boards may be in the sample without changing
  // the count.
  for (const auto& l : sample) cafes += l.board == "main";
  EXPECT_EQ(cafes, 5);
}

class DamagedKeys : public EventsTest {};

// Stores unreadable values before the screen is built, then lets frames run and checks that the
// keys are dropped or replaced rather than obeyed.
TEST_F(DamagedKeys, DamagedEventTimesAreReadAsMissing) {
  Log::SetEcho(false);
  // Midweek matters: the calendar runs events from Friday to Sunday, so only an accepted developer
  // start could make EventProgress return true below.
  Serve(Utc(2027, 1, 6, 12), SampleConfig());  // a Wednesday
  Backend::SetString("EventActiveStart", "yesterday");
  Backend::SetInt("Lvl", 4);
  WriteStoredTime("GameStart", Utc(2027, 1, 1));
  Backend::SetInt("DeliveryRushInfo", 1);
  Backend::SetString("DeliveryRushEnd", "12x");
  Backend::SetString("DeliveryRushOrder", ",,optic_1,,nope_9,");
  // Of the six pieces between the commas the four empty ones are dropped. The other two keep their
  // order, and nope_9 is passed on as it stands.
  EXPECT_EQ(DeliveryRushInfo::GetOrder(), (std::vector<std::string>{"optic_1", "nope_9"}));
  DateTime start, end;
  EXPECT_FALSE(EventButton::EventProgress(start, end));  // the developer start is ignored
  Build();
  Frames(20);
  // A rush without a readable end is over, with its pause.
  EXPECT_FALSE(Backend::HasKey("DeliveryRushInfo"));
  // The test has not set this key, so a readable time here was written when the rush was ended.
  EXPECT_TRUE(ReadStoredTime("DeliveryRushCooldown").has_value());
  Backend::SetString("DeliveryRushCooldown", "~");
  Frames(5);
  EXPECT_FALSE(Backend::HasKey("DeliveryRushCooldown"));  // a damaged pause is over too
}

}  // namespace
}  // namespace mc::testing
