// Every parser of stored, downloaded or built-in text takes any bytes
// without crashing or hanging, and what it returns keeps its invariants.
#include <algorithm>
#include <random>

#include "engine/core/date_time.h"
#include "game/localisation/localization_loader.h"
#include "services_test_support.h"

namespace mc::test {
namespace {

// Junk weighted towards the characters the formats give a meaning.
class Junk {
 public:
  // Each test passes its own fixed seed, and the standard fixes the output of mt19937, so an input
  // that fails comes back unchanged on the next run.
  explicit Junk(std::uint32_t seed) : rng_(seed) {}
  std::string Next() {
    const int kind = Pick(10);
    // One text in ten (kind 0) is 20000 to 99999 characters long, which shows up slow scans. Kinds
    // 1 to 3 stay below 16 characters and can be empty, and the rest stay below 400.
    std::size_t len = kind == 0 ? 20000 + Pick(80000) : Pick(kind < 4 ? 16 : 400);
    std::string s;
    s.reserve(len);
    static const std::string special = "~|=:#,;!\n\r\t -.0123456789AB2.0";
    for (std::size_t i = 0; i < len; ++i) {
      const int r = Pick(4);
      // The cast also yields zero bytes and bytes above 127, which are negative where char is
      // signed.
      if (r == 0) s += static_cast<char>(Pick(256));
      else if (r == 1) s += static_cast<char>('a' + Pick(26));
      else s += special[Pick(static_cast<int>(special.size()))];
    }
    // About a third of the texts open with a "2.0" line, so junk also arrives behind a plausible
    // first line.
    if (Pick(3) == 0) s = "2.0\n" + s;
    return s;
  }
  // Gives 0 to n - 1. n must be above zero because it is the divisor.
  int Pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

 private:
  std::mt19937 rng_;
};

// Tests that restore a save or step the engine for each input run 300 or 400 rounds instead.
constexpr int kInputs = 3000;

using ParserJunk = ServicesTest;

// A key or value holding "~" or "|" would split into other entries once the mirror is written and
// read again, so neither may come out of the parser.
TEST_F(ParserJunk, MirrorText) {
  Junk junk(1);
  for (int i = 0; i < kInputs; ++i) {
    OrderedMap m = Backend::GetPlayerPrefsFromString(junk.Next());
    for (const auto& [k, v] : m) {
      ASSERT_FALSE(k.empty());
      ASSERT_EQ(k.find_first_of("~|"), std::string::npos);
      ASSERT_EQ(v.find_first_of("~|"), std::string::npos);
      ASSERT_FALSE(k == "PlayerPrefs" || k == "LastLoadedConfig");
    }
  }
}

TEST_F(ParserJunk, ConfigurationText) {
  Junk junk(2);
  prefs->SetString("Test", "B");
  for (int i = 0; i < kInputs; ++i) {
    // DeveloperMode flips with each input, so both settings get 1500 texts.
    prefs->SetInt("DeveloperMode", i % 2);
    OrderedMap m = Backend::GetConfigFromString(junk.Next());
    for (const auto& [k, v] : m) {
      ASSERT_FALSE(k.empty());
      ASSERT_EQ(k.find_first_of(";= \n"), std::string::npos) << k;
      ASSERT_EQ(v.find_first_of("=\r\n "), std::string::npos) << v;
    }
  }
}

TEST_F(ParserJunk, CloudCopy) {
  Junk junk(3);
  for (int i = 0; i < kInputs; ++i) {
    OrderedMap m = Backend::ReadCloudCopy(junk.Next());
    for (const auto& [k, v] : m) {
      ASSERT_FALSE(k.empty());
      ASSERT_FALSE(k == "PlayerPrefs" || k == "LastLoadedConfig");
      // The result is dropped on purpose: the call only has to survive whatever value the copy
      // held.
      Backend::CloudInt(v);
    }
  }
}

// One service takes all 300 copies, so each restore starts from what the last one left. Entries
// with an empty value are subtracted because they vanish when the text is read: ten entries with
// two empty ones read back as eight.
TEST_F(ParserJunk, RestoreOfJunkCopies) {
  TutorialDone();
  Backend* b = MakeBackend();
  Junk junk(4);
  for (int i = 0; i < 300; ++i) {
    b->savedData = junk.Next();
    b->RestoreFromData();
    // Whatever the copy held, the mirror still reads back as itself.
    ASSERT_EQ(Backend::GetPlayerPrefsFromString(DeviceText("PlayerPrefs")).size(),
              Backend::playerPrefs->size() -
                  std::count_if(Backend::playerPrefs->begin(), Backend::playerPrefs->end(),
                                [](const auto& e) { return e.second.empty(); }));
  }
}

TEST_F(ParserJunk, TextTables) {
  Junk junk(5);
  // The good row has one key and seven values. After all the junk the dictionary must still count
  // seven and "k" must still give "a".
  LocalizationLoader* l = GameObject::Create("Loc")->AddComponent<LocalizationLoader>("k\ta\tb\tc\td\te\tf\tg");
  for (int i = 0; i < kInputs; ++i) {
    const std::string t = junk.Next();
    if (i % 2) l->LoadMainTable(t);
    else LocalizationLoader::ParseAsset({t});
  }
  ASSERT_EQ(l->dictionary.size(), 7u);
  EXPECT_EQ(LocalizationLoader::Localize("k"), "a");
}

TEST_F(ParserJunk, DateTimeStamps) {
  Junk junk(6);
  // Stamps span 64 bits and mt19937 gives only 32 per call, hence the wider generator. About half
  // of its values turn negative in the cast.
  std::mt19937_64 wide(6);
  for (int i = 0; i < kInputs; ++i) {
    auto t = DateTime::ParseStamp(junk.Next());
    if (t) {
      ASSERT_LE(t->Ticks(), DateTime::kMaxTicks);
    }
    // Any 64-bit value: either rejected or read back to the same text.
    const std::string text = std::to_string(static_cast<std::int64_t>(wide()));
    if (auto d = DateTime::ParseStamp(text)) {
      ASSERT_EQ(d->ToStamp(), text);
    }
  }
}

TEST_F(ParserJunk, TimeReplies) {
  Junk junk(7);
  Backend* b = MakeBackend();
  for (int i = 0; i < 400; ++i) {
    server.timeBody = junk.Next();
    b->RequestTimeFetch();
    // A fetch goes out only after more than a second of frames. 1.05 s gets past that, and the two
    // extra frames leave room for the reply.
    Seconds(1.05);
    Frames(2);
    if (Backend::timeRecieved()) {
      ASSERT_LE(b->serverTime.Ticks(), DateTime::kMaxTicks);
    }
  }
}

// The alphabet has no separator, and words have at least one character because empty values do not
// survive the text. "!" is included, so a value may look like a stored integer without being one.
TEST_F(ParserJunk, RoundTripsOfCleanEntries) {
  std::mt19937 rng(8);
  const std::string alphabet = "abcXYZ019_-.!/+()";
  auto word = [&](std::size_t max) {
    std::string s(1 + rng() % max, 'a');
    for (auto& c : s) c = alphabet[rng() % alphabet.size()];
    return s;
  };
  for (int i = 0; i < 500; ++i) {
    OrderedMap m;
    // n runs from 0 to 39, so the empty map is covered too. A repeated key overwrites, which can
    // leave fewer entries than n.
    for (int n = rng() % 40; n > 0; --n) m.Set(word(12), word(30));
    EXPECT_EQ(Backend::GetPlayerPrefsFromString(Backend::SerializePlayerPrefs(m)), m);
    EXPECT_EQ(Backend::ReadCloudCopy(Backend::BuildCloudCopy(m)), m);
  }
}

}  // namespace
}  // namespace mc::test
