// Tests of HTTP request parsing: framing, limits and the refusals.
#include "server/http_request_parser.h"

#include <gtest/gtest.h>

#include <cstdio>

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
      {"compressed body", "POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n", 501},
      {"a list of codings", "POST / HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", 501},
      {"two coding lines",
       "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n", 501},
      {"chunked and a length",
       "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\n0\r\n\r\n", 400},
      {"chunked in HTTP/1.0", "POST / HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400},
      {"chunk size not hex", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nxyz\r\n", 400},
      {"signed chunk size", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n+5\r\nhello\r\n", 400},
      {"chunk longer than its size",
       "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nhello\r\n0\r\n\r\n", 400},
      {"chunks over the limit",
       "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n200\r\n" + std::string(512, 'x') +
           "\r\n200\r\n",
       413},
      {"huge chunk size", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nffffffffff\r\n", 413},
      {"endless chunk extensions",
       "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1;" + std::string(200, 'e'), 413},
      {"malformed trailer", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\nno colon\r\n\r\n", 400},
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

// A body of unknown length, sent in chunks: decoded whole, with extensions
// and trailers dropped, only once its last chunk and trailer have arrived.
TEST(HttpRequestParserTest, ReadsAChunkedBodyPieceByPiece) {
  const std::string head =
      "POST /addScore.php HTTP/1.1\r\nTransfer-Encoding: Chunked\r\n"
      "Content-Type: application/x-www-form-urlencoded\r\n\r\n";
  const std::string body = "5;note=x\r\nname=\r\nB\r\ndev&data=2.\r\n1\n0\n0\r\nTrailer: t\r\n\r\n";
  const std::string request = head + body + "GET /next";
  for (std::size_t n = 0; n < head.size() + body.size(); ++n) {
    ParsedRequest partial = ParseHttpRequest(request.substr(0, n), SmallLimits());
    ASSERT_EQ(partial.state, State::NeedMore) << n;
    if (n >= head.size()) {
      EXPECT_TRUE(partial.headersDone) << n;
      EXPECT_EQ(partial.bodyBytes, n - head.size()) << "the raw body received so far";
    }
  }
  ParsedRequest parsed = ParseHttpRequest(request, SmallLimits());
  ASSERT_EQ(parsed.state, State::Complete);
  EXPECT_EQ(parsed.request.body, "name=dev&data=2.0");
  EXPECT_EQ(request.substr(parsed.consumed), "GET /next");
  EXPECT_TRUE(parsed.keepAlive);

  // The decoded body is held to the same limit as a Content-Length one.
  auto chunked = [&](std::size_t bodyBytes) {
    std::string text = "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n";
    std::size_t headBytes = text.size();
    for (std::size_t left = bodyBytes; left > 0;) {
      std::size_t piece = std::min<std::size_t>(left, 100);
      char size[8];
      std::snprintf(size, sizeof size, "%zx", piece);
      text += std::string(size) + "\r\n" + std::string(piece, 'x') + "\r\n";
      left -= piece;
    }
    return std::pair(text + "0\r\n\r\n", headBytes);
  };
  auto [exact, headBytes] = chunked(1024 - 47);
  ASSERT_EQ(headBytes, 47u);
  EXPECT_EQ(ParseHttpRequest(exact, SmallLimits()).state, State::Complete);
  EXPECT_EQ(ParseHttpRequest(chunked(1024 - 47 + 1).first, SmallLimits()).errorStatus, 413);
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
