// Text helpers: splitting, strict number parsing, and junk that must not hurt.
#include "engine/core/text_util.h"

#include <gtest/gtest.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <random>

#include "engine/core/date_time.h"

namespace mc {
namespace {

using Pieces = std::vector<std::string>;

TEST(TextUtilTest, SplitDropsEmptyPieces) {
  struct Case { std::string in; char sep; Pieces out; };
  const Case cases[] = {
      {"a,b,c", ',', {"a", "b", "c"}}, {",a,,b,", ',', {"a", "b"}}, {"", ',', {}},
      {",,,", ',', {}},                {"abc", ',', {"abc"}},      {"a b", ',', {"a b"}},
      {"1;2", ';', {"1", "2"}},        {" , ", ',', {" ", " "}},
  };
  // The input is added to the message, since a failure in a table loop wouldn't tell which row it
  // was.
  for (const auto& c : cases) EXPECT_EQ(text::Split(c.in, c.sep), c.out) << c.in;
  // Each character of the second argument is a separator by itself; the string isn't matched as a
  // whole. Runs such as ", " or ";;" leave no empty pieces.
  EXPECT_EQ(text::SplitAny("a, b;;c", ", ;"), (Pieces{"a", "b", "c"}));
  EXPECT_EQ(text::SplitAny("", ","), Pieces{});
}

TEST(TextUtilTest, ParseIntIsStrict) {
  struct Case { std::string in; std::optional<std::int32_t> out; };
  // Accepted is one optional sign and then ASCII digits up to the end of the text, with no blanks,
  // point or exponent. Leading zeros are allowed. A value one past either 32-bit limit gives none
  // and neither wraps nor sticks at the limit.
  const Case cases[] = {
      {"0", 0}, {"5", 5}, {"-5", -5}, {"+5", 5}, {"007", 7}, {"-0", 0},
      {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
      {"2147483648", std::nullopt}, {"-2147483649", std::nullopt},
      {"99999999999", std::nullopt}, {"", std::nullopt}, {"-", std::nullopt},
      {"+", std::nullopt}, {" 5", std::nullopt}, {"5 ", std::nullopt}, {"5\t", std::nullopt},
      {"1e3", std::nullopt}, {"5.", std::nullopt}, {".5", std::nullopt}, {"5.0", std::nullopt},
      {"0x1F", std::nullopt}, {"--5", std::nullopt}, {"+-5", std::nullopt}, {"1,000", std::nullopt},
      {"١", std::nullopt},
  };
  // The quotes make blanks and empty inputs visible in a failure message.
  for (const auto& c : cases) EXPECT_EQ(text::ParseInt(c.in), c.out) << '"' << c.in << '"';
}

TEST(TextUtilTest, ParseInt64IsStrict) {
  struct Case { std::string in; std::optional<std::int64_t> out; };
  // The same rules at the 64-bit limits. 2147483648, which ParseInt refuses, must pass here.
  const Case cases[] = {
      {"9223372036854775807", LLONG_MAX}, {"-9223372036854775808", LLONG_MIN},
      {"9223372036854775808", std::nullopt}, {"-9223372036854775809", std::nullopt},
      {"2147483648", 2147483648LL}, {"+12", 12}, {" 12", std::nullopt}, {"12 ", std::nullopt},
      {"", std::nullopt}, {"1e3", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(text::ParseInt64(c.in), c.out) << '"' << c.in << '"';
}

TEST(TextUtilTest, ParseDoubleIsStrict) {
  struct Case { std::string in; std::optional<double> out; };
  // Digits on one side of the point are enough, so ".5" and "5." pass and "." fails. An exponent
  // needs a digit. Words such as "inf" and "nan", which std::from_chars takes, are refused, so a
  // parsed value is a finite number.
  const Case cases[] = {
      {"0", 0.0}, {"5", 5.0}, {"-2.5", -2.5}, {"+5", 5.0}, {"1e3", 1000.0}, {"1E-2", 0.01},
      {"2.5e+1", 25.0}, {".5", 0.5}, {"5.", 5.0}, {"-.25", -0.25}, {"0.1", 0.1},
      {"", std::nullopt}, {".", std::nullopt}, {"-", std::nullopt}, {" 5", std::nullopt},
      {"5 ", std::nullopt}, {"1e", std::nullopt}, {"1e+", std::nullopt}, {"e5", std::nullopt},
      {"1,5", std::nullopt}, {"0x10", std::nullopt}, {"inf", std::nullopt},
      {"nan", std::nullopt}, {"infinity", std::nullopt}, {"1.2.3", std::nullopt},
      {"--1", std::nullopt}, {"5f", std::nullopt},
      // Beyond what a double holds is a failure, not infinity.
      {"1e400", std::nullopt}, {"-1e400", std::nullopt},
  };
  // Compared exactly: the text "0.1" must give the same double as the literal 0.1.
  for (const auto& c : cases) EXPECT_EQ(text::ParseDouble(c.in), c.out) << '"' << c.in << '"';
  // Tiny values underflow quietly to (almost) zero.
  auto tiny = text::ParseDouble("1e-400");
  ASSERT_TRUE(tiny);
  // 1e-400 lies below the smallest double above zero, about 4.9e-324. Unlike overflow this gives a
  // value, not a failure.
  EXPECT_EQ(*tiny, 0.0);
}

TEST(TextUtilTest, SmallTransforms) {
  // Only ASCII letters change; the bytes of a letter outside ASCII are left as they are.
  EXPECT_EQ(text::ToLower("AbC-Ä"), "abc-Ä");
  EXPECT_TRUE(text::Contains("hello", "ell"));
  EXPECT_FALSE(text::Contains("hello", "elo"));
  EXPECT_TRUE(text::StartsWith("chapter1", "chap"));
  EXPECT_FALSE(text::StartsWith("ch", "chap"));
  EXPECT_TRUE(text::EndsWith("item.png", ".png"));
  // The text is shorter than the suffix, so the length has to be checked before comparing from the
  // end.
  EXPECT_FALSE(text::EndsWith("png", ".png"));
  EXPECT_EQ(text::RemoveAll("a b  c", ' '), "abc");
  // The replacement holds the searched text. The search must go on behind what was put in, or it
  // would never end.
  EXPECT_EQ(text::ReplaceAll("a-b-c", "-", "--"), "a--b--c");
  // Matches are taken from the left and don't overlap: the first two letters become "b" and the
  // third stays.
  EXPECT_EQ(text::ReplaceAll("aaa", "aa", "b"), "ba");
  // Empty text would match at every position, so it changes nothing.
  EXPECT_EQ(text::ReplaceAll("abc", "", "x"), "abc");
  EXPECT_EQ(text::Pad2(3), "03");
  EXPECT_EQ(text::Pad2(42), "42");
  // Pads but doesn't cut; below, the sign stands outside the two digits.
  EXPECT_EQ(text::Pad2(123), "123");
  EXPECT_EQ(text::Pad2(-3), "-03");
}

// Seeded random byte strings, biased towards the characters numbers are made
// of: no parser may crash, hang or accept something a reference rejects.
TEST(TextUtilJunkTest, ParsersSurviveRandomBytes) {
  // A fixed seed gives the same strings on each run, so a failure can be repeated.
  std::mt19937 rng(20261223);
  const std::string alphabet = "0123456789+-.eE \t\n,x";
  int accepted = 0;
  for (int i = 0; i < 5000; ++i) {
    std::string s;
    // Lengths run from 0 to 23, enough to go past the 19 digits of the largest 64-bit value.
    const int len = static_cast<int>(rng() % 24);
    for (int k = 0; k < len; ++k) {
      // About one character in three is any byte at all, zero and those above 127 included.
      if (rng() % 3 == 0)
        s.push_back(static_cast<char>(rng() % 256));
      else
        s.push_back(alphabet[rng() % alphabet.size()]);
    }
    if (auto v = text::ParseInt64(s)) {
      ++accepted;
      // Same value as the standard parser, which knows no '+'.
      std::string_view body = s[0] == '+' ? std::string_view(s).substr(1) : std::string_view(s);
      std::int64_t ref = 0;
      auto r = std::from_chars(body.data(), body.data() + body.size(), ref);
      // from_chars stops at the first character it can't use and still reports success, so the end
      // pointer has to be checked too.
      ASSERT_TRUE(r.ec == std::errc() && r.ptr == body.data() + body.size()) << s;
      ASSERT_EQ(*v, ref) << s;
    }
    if (auto v = text::ParseInt(s)) {
      // Whatever fits 32 bits must be accepted by the wider parser as well, with the same value.
      ASSERT_EQ(static_cast<std::int64_t>(*v), *text::ParseInt64(s)) << s;
    }
    if (auto d = text::ParseDouble(s)) {
      ASSERT_TRUE(std::isfinite(*d)) << s;
    }
    if (auto t = DateTime::ParseStamp(s)) {
      ASSERT_LE(t->Ticks(), DateTime::kMaxTicks);
      // A stamp that was accepted must come back unchanged after being written and read again.
      ASSERT_EQ(DateTime::ParseStamp(t->ToStamp())->ToBinary(), t->ToBinary());
    }
    for (const auto& piece : text::Split(s, ',')) ASSERT_FALSE(piece.empty());
  }
  EXPECT_GT(accepted, 10);  // the junk reaches the accepting paths too
}

}  // namespace
}  // namespace mc
