// Tests of URL-encoded field decoding and encoding.
#include "server/form_codec.h"

#include <gtest/gtest.h>

namespace mc::server {
namespace {

struct DecodeCase {
  std::string_view encoded;
  std::optional<std::string> decoded;
};

TEST(FormCodecTest, PercentDecodeTable) {
  const DecodeCase cases[] = {
      {"plain", "plain"},
      {"a+b", "a b"},
      {"%2B", "+"},
      {"%3d%3D", "=="},
      {"%00%FF", std::string("\0\xFF", 2)},
      {"%E2%82%AC", "\xE2\x82\xAC"},
      {"", ""},
      {"100%", std::nullopt},
      {"%4", std::nullopt},
      {"%G1", std::nullopt},
      {"%%", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PercentDecode(c.encoded), c.decoded) << c.encoded;
  }
}

TEST(FormCodecTest, EncodeThenDecodeKeepsEveryByte) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  std::string encoded = PercentEncode(all);
  EXPECT_EQ(encoded.find_first_not_of(
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~%"),
            std::string::npos);
  EXPECT_EQ(PercentDecode(encoded), all);
}

TEST(FormCodecTest, ParseFormSplitsDecodesAndKeepsTheLastRepeat) {
  auto fields = ParseForm("name=dev%201&&data=2.0%0ALvl%3D%213&flag&name=dev2");
  ASSERT_TRUE(fields);
  EXPECT_EQ(fields->size(), 3u);
  EXPECT_EQ(fields->at("name"), "dev2");
  EXPECT_EQ(fields->at("data"), "2.0\nLvl=!3");
  EXPECT_EQ(fields->at("flag"), "");
  // '=' inside a value: only the first one separates.
  EXPECT_EQ(ParseForm("data=a=b")->at("data"), "a=b");
  EXPECT_FALSE(ParseForm("name=%ZZ"));
  EXPECT_TRUE(ParseForm("")->empty());
}

TEST(FormCodecTest, EncodeFormRoundTripsThroughParseForm) {
  std::string tricky = "2.0\nA=!1\nB=x~y|z&w=v%+ '\"; DROP TABLE saves;--";
  auto fields = ParseForm(EncodeForm({{"name", "d&v=1"}, {"data", tricky}}));
  ASSERT_TRUE(fields);
  EXPECT_EQ(fields->at("name"), "d&v=1");
  EXPECT_EQ(fields->at("data"), tricky);
}

TEST(FormCodecTest, TargetSplitsAtTheFirstQuestionMarkAndNamesTheLastSegment) {
  RequestTarget target = SplitTarget("/vesperin/getScore.php?name=a?b");
  EXPECT_EQ(target.path, "/vesperin/getScore.php");
  EXPECT_EQ(target.query, "name=a?b");
  EXPECT_EQ(SplitTarget("/time.php").query, "");
  EXPECT_EQ(LastPathSegment("/vesperin/getScore.php"), "getScore.php");
  EXPECT_EQ(LastPathSegment("/a/b/"), "");
  EXPECT_EQ(LastPathSegment("time.php"), "time.php");
}

}  // namespace
}  // namespace mc::server
