// The date-range switch of seasonal objects.
#include "events_test_support.h"
#include "game/events/time_activation.h"

namespace mc::testing {
namespace {

// Checks the switch that shows or hides its listed objects by a date range on the device's local
// calendar. ShownOn sets the clock, builds a throwaway holder with one decoration, applies the
// switch by hand and reports whether the decoration is active. The range comes from the
// component's own defaults or, when a remote name is given, from the configuration.
class TimeActivationTest : public EventsTest {
 protected:
  // Runs a switch with the device clock at `now` (local calendar).
  bool ShownOn(DateTime now, bool reverse = false, const std::string& remote = "") {
    device().clockStart = now;
    // The offset cancels the engine time already elapsed, so the clock starts exactly at `now`;
    // the cases one second apart depend on it.
    device().clockOffset = -Time::unscaledTime();
    GameObject* holder = GameObject::Create("Season");
    GameObject* obj = GameObject::Create("Decoration", holder);
    auto* t = holder->AddComponent<TimeActivation>();
    t->objects.emplace_back(obj);
    t->reverse = reverse;
    t->remote = remote;
    t->Apply();
    // Read before the holder is destroyed, because the decoration is its child and goes with it.
    const bool shown = obj->activeSelf();
    GameObject::DestroyImmediate(holder);
    return shown;
  }
};

DateTime Local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return DateTime::FromCivil(y, mo, d, h, mi, s, DateTimeKind::Local);
}

TEST_F(TimeActivationTest, BothDaysIncludedFromMidnight) {
  Log::SetEcho(false);
  struct Case { DateTime now; bool reverse; bool shown; };
  // The default range runs from 20-12-2021 to 03-01-2022. The end is the instant of midnight, so
  // the rest of that day is already outside; reverse swaps the answer.
  const Case cases[] = {
      {Local(2021, 12, 19, 23, 59, 59), false, false},
      {Local(2021, 12, 20), false, true},
      {Local(2021, 12, 31, 12), false, true},
      {Local(2022, 1, 3), false, true},              // the end day at 00:00
      {Local(2022, 1, 3, 0, 0, 1), false, false},    // one second later
      {Local(2022, 1, 3, 0, 0, 1), true, true},
      {Local(2021, 12, 25), true, false},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownOn(c.now, c.reverse), c.shown) << c.now.ToString();
}

TEST_F(TimeActivationTest, DatesFromTheConfiguration) {
  Log::SetEcho(false);
  // The remote name is a prefix: "Decor" reads DecorStart and DecorEnd.
  Serve(Utc(2027, 1, 1), SampleConfig("DecorStart = 01-06-2026\nDecorEnd = 31-08-2026\n"
                                      "OddStart = 01-12-2021\nOddEnd = 31-aug-2026"));
  EXPECT_TRUE(ShownOn(Local(2026, 6, 1, 8), false, "Decor"));
  EXPECT_FALSE(ShownOn(Local(2026, 9, 1, 8), false, "Decor"));
  // This day lies in the default range, so hiding it proves that the configured dates replace the
  // defaults.
  EXPECT_FALSE(ShownOn(Local(2021, 12, 24), false, "Decor"));
  // A configured end that is no date leaves the designer's end (03-01-2022).
  EXPECT_TRUE(ShownOn(Local(2021, 12, 2), false, "Odd"));
  EXPECT_FALSE(ShownOn(Local(2022, 2, 1), false, "Odd"));
  struct Case { const char* text; bool ok; };
  // Only two-digit day and month with dashes are read, and the day must exist: 29 February passes
  // in 2024 but not in 2023.
  const Case cases[] = {{"03-01-2022", true}, {"29-02-2024", true}, {"29-02-2023", false}, {"3-1-2022", false},
                        {"03/01/2022", false}, {"31-04-2022", false}, {"", false}, {"00-01-2022", false}};
  for (const auto& c : cases) EXPECT_EQ(TimeActivation::ParseDate(c.text).has_value(), c.ok) << c.text;
}

}  // namespace
}  // namespace mc::testing
