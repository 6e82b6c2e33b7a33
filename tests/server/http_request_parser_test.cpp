// Tests of HTTP request parsing: framing, limits and the refusals.
#include "server/http_request_parser.h"

#include <gtest/gtest.h>

namespace mc::server {
namespace {

using State = ParsedRequest::State;

HttpLimits SmallLimits() {
  HttpLimits limits;
  limits.maxRequestBytes = 1024;
  limits.maxHeaderBytes = 256;
  return limits;
}

TEST(HttpRequestParserTest, ParsesAPostWithItsBodyAndStopsAtItsEnd) {
  std::string post =
      "POST /v/addScore.php HTTP/1.1\r\nHost: x\r\ncontent-type: application/x-www-form-urlencoded"
      "\r\nContent-Length: 6\r\n\r\nname=aGET /next";
  ParsedRequest parsed = ParseHttpRequest(post, SmallLimits());
  ASSERT_EQ(parsed.state, State::Complete);
  EXPECT_EQ(parsed.request.method, "POST");
  EXPECT_EQ(parsed.request.target, "/v/addScore.php");
  EXPECT_EQ(parsed.request.contentType, "application/x-www-form-urlencoded");
  EXPECT_EQ(parsed.request.body, "name=a");
  EXPECT_EQ(post.substr(parsed.consumed), "GET /next");
  EXPECT_TRUE(parsed.keepAlive);
}

TEST(HttpRequestParserTest, EveryPrefixOfARequestAsksForMore) {
  std::string get = "\r\nGET /time.php HTTP/1.1\nHost: x\n\n";
  for (std::size_t n = 0; n < get.size(); ++n) {
    EXPECT_EQ(ParseHttpRequest(get.substr(0, n), SmallLimits()).state, State::NeedMore) << n;
  }
  ParsedRequest parsed = ParseHttpRequest(get, SmallLimits());
  ASSERT_EQ(parsed.state, State::Complete);
  EXPECT_EQ(parsed.consumed, get.size());
  EXPECT_EQ(parsed.request.body, "");
}

TEST(HttpRequestParserTest, ConnectionHandlingFollowsTheVersion) {
  struct Case {
    std::string head;
    bool keepAlive;
  };
  const Case cases[] = {
      {"GET / HTTP/1.1\r\n\r\n", true},
      {"GET / HTTP/1.1\r\nConnection: close\r\n\r\n", false},
      {"GET / HTTP/1.1\r\nConnection: TE, Close\r\n\r\n", false},
      {"GET / HTTP/1.0\r\n\r\n", false},
      {"GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", true},
  };
  for (const auto& c : cases) {
    ParsedRequest parsed = ParseHttpRequest(c.head, SmallLimits());
    ASSERT_EQ(parsed.state, State::Complete) << c.head;
    EXPECT_EQ(parsed.keepAlive, c.keepAlive) << c.head;
  }
}

TEST(HttpRequestParserTest, ExpectContinueIsReportedOnceTheHeadersAreIn) {
  ParsedRequest parsed = ParseHttpRequest(
      "POST /a HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 10\r\n\r\n", SmallLimits());
  EXPECT_EQ(parsed.state, State::NeedMore);
  EXPECT_TRUE(parsed.headersDone);
  EXPECT_TRUE(parsed.expectContinue);
}

TEST(HttpRequestParserTest, RefusalsCarryTheirStatus) {
  struct Case {
    std::string name;
    std::string input;
    int status;
  };
  const Case cases[] = {
      {"binary junk", std::string("\x16\x03\x01\x02\x00\x01", 6), 400},
      {"nul in the request line", std::string("GET /a\0b HTTP/1.1\r\n\r\n", 21), 400},
      {"no target", "GET HTTP/1.1\r\n\r\n", 400},
      {"target without slash", "GET time.php HTTP/1.1\r\n\r\n", 400},
      {"two spaces", "GET  / HTTP/1.1\r\n\r\n", 400},
      {"lower-case version", "GET / http/1.1\r\n\r\n", 400},
      {"http2 preface", "PRI * HTTP/2.0\r\n\r\n", 400},
      {"http 2.0 with a path", "GET / HTTP/2.0\r\n\r\n", 505},
      {"header without colon", "GET / HTTP/1.1\r\nHost x\r\n\r\n", 400},
      {"space before colon", "GET / HTTP/1.1\r\nHost : x\r\n\r\n", 400},
      {"folded header", "GET / HTTP/1.1\r\nA: b\r\n c\r\n\r\n", 400},
      {"nul in a header", std::string("GET / HTTP/1.1\r\nA: \0\r\n\r\n", 24), 400},
      {"stray carriage return", "GET / HTTP/1.1\r\nA: b\rc\r\n\r\n", 400},
      {"signed length", "POST / HTTP/1.1\r\nContent-Length: +5\r\n\r\n", 400},
      {"listed length", "POST / HTTP/1.1\r\nContent-Length: 5, 5\r\n\r\n", 400},
      {"conflicting lengths", "POST / HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\n",
       400},
      {"huge length", "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n", 413},
      {"body over the limit", "POST / HTTP/1.1\r\nContent-Length: 1000\r\n\r\n", 413},
      {"chunked", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 501},
      {"odd expectation", "POST / HTTP/1.1\r\nExpect: magic\r\nContent-Length: 1\r\n\r\nx", 417},
      {"head too long", "GET /" + std::string(300, 'a') + " HTTP/1.1\r\n\r\n", 431},
      {"unfinished head too long", "GET / HTTP/1.1\r\nA: " + std::string(300, 'a'), 431},
      {"endless blank lines", std::string(300, '\n'), 431},
  };
  for (const auto& c : cases) {
    ParsedRequest parsed = ParseHttpRequest(c.input, SmallLimits());
    EXPECT_EQ(parsed.state, State::Error) << c.name;
    EXPECT_EQ(parsed.errorStatus, c.status) << c.name;
    EXPECT_FALSE(parsed.errorText.empty()) << c.name;
    EXPECT_EQ(parsed.errorText.find('\n'), std::string::npos) << c.name;
    EXPECT_FALSE(parsed.keepAlive) << c.name;
  }
}

TEST(HttpRequestParserTest, ARequestExactlyAtTheLimitIsAccepted) {
  auto request = [](std::size_t bodyBytes) {
    return "POST / HTTP/1.1\r\nContent-Length: " + std::to_string(bodyBytes) + "\r\n\r\n" +
           std::string(bodyBytes, 'x');
  };
  const std::size_t head = request(0).size() + 2;  // "0" becomes three digits
  const std::string exact = request(1024 - head);
  ASSERT_EQ(exact.size(), 1024u);
  EXPECT_EQ(ParseHttpRequest(exact, SmallLimits()).state, State::Complete);
  EXPECT_EQ(ParseHttpRequest(request(1024 - head + 1), SmallLimits()).errorStatus, 413);
}

}  // namespace
}  // namespace mc::server
