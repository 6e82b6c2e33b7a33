// Tests of the HTTP front over a real loopback socket.
#include "server/http_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "server/form_codec.h"
#include "server/http_client.h"
#include "server/memory_storage.h"
#include "server_test_support.h"

namespace mc::server {
namespace {

using testing::LogRecorder;
using namespace std::string_literals;

constexpr std::size_t kMaxData = 16 << 10;

struct ServerUnderTest {
  explicit ServerUnderTest(HttpServerOptions http = {}) {
    ServiceOptions options;
    options.unixClock = [] { return std::int64_t{1766457300}; };
    options.maxDataBytes = kMaxData;
    options.log = log.Sink();
    service = std::make_unique<SaveService>(storage, options);
    http.threads = http.threads ? http.threads : 4;
    http.maxRequestBytes = 64 << 10;
    http.maxHeaderBytes = 4 << 10;
    http.log = log.Sink();
    server = std::make_unique<HttpServer>(*service, http);
    started = server->Start();
  }
  std::unique_ptr<HttpClient> Client() {
    return std::make_unique<HttpClient>("127.0.0.1", server->Port());
  }

  LogRecorder log;
  MemoryStorage storage;
  std::unique_ptr<SaveService> service;
  std::unique_ptr<HttpServer> server;
  bool started = false;
};

std::string Form(const std::string& name, const std::string& data) {
  return EncodeForm({{"name", name}, {"data", data}});
}

std::string RawPost(const std::string& body, const std::string& extraHeaders = "") {
  return "POST /vesperin/addScore.php HTTP/1.1\r\nHost: t\r\n"
         "Content-Type: application/x-www-form-urlencoded\r\n" + extraHeaders +
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

class HttpServerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.started); }
  ServerUnderTest server_;
};

TEST_F(HttpServerTest, OneKeptAliveConnectionServesSeveralRequests) {
  auto client = server_.Client();
  auto put = client->PostForm("/vesperin/addScore.php", {{"name", "dev"}, {"data", "2.0\nLvl=!3\n"}});
  ASSERT_TRUE(put);
  EXPECT_EQ(put->status, 200);
  EXPECT_EQ(put->body, "OK\n");
  ASSERT_TRUE(client->connected());
  auto get = client->Get("/vesperin/getScore.php?name=dev");
  ASSERT_TRUE(get);
  EXPECT_EQ(get->body, "2.0\nLvl=!3\n");
  auto time = client->Get("/vesperin/time.php");
  ASSERT_TRUE(time);
  EXPECT_EQ(time->body, "1766457300\n");
  auto missing = client->Get("/vesperin/nothing.php");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
  EXPECT_FALSE(missing->closeRequested);
  EXPECT_TRUE(client->connected()) << "every reply came on the first connection";
}

TEST_F(HttpServerTest, PipelinedRequestsAreAnsweredInOrder) {
  auto client = server_.Client();
  ASSERT_TRUE(client->Connect());
  ASSERT_TRUE(client->SendRaw(RawPost(Form("p", "one")) + RawPost(Form("p", "two")) +
                              "GET /getScore.php?name=p HTTP/1.1\r\n\r\n"
                              "GET /time.php HTTP/1.1\r\n\r\n"));
  for (std::string expected : {"OK\n", "OK\n", "two", "1766457300\n"}) {
    auto response = client->ReadResponse();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->body, expected);
  }
}

TEST_F(HttpServerTest, ARequestArrivingByteByByteIsServed) {
  auto client = server_.Client();
  ASSERT_TRUE(client->Connect());
  std::string request = RawPost(Form("slow", "drip"));
  for (char c : request) ASSERT_TRUE(client->SendRaw(std::string_view(&c, 1)));
  auto response = client->ReadResponse();
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(server_.storage.Get("slow"), "drip");
}

TEST_F(HttpServerTest, ExpectContinueGetsAnInterimReplyBeforeTheBody) {
  auto client = server_.Client();
  ASSERT_TRUE(client->Connect());
  std::string body = Form("dev", "after continue");
  std::string request = RawPost(body, "Expect: 100-continue\r\n");
  ASSERT_TRUE(client->SendRaw(request.substr(0, request.size() - body.size())));
  auto interim = client->ReadResponse(false);
  ASSERT_TRUE(interim);
  EXPECT_EQ(interim->status, 100);
  ASSERT_TRUE(client->SendRaw(body));
  auto response = client->ReadResponse();
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(server_.storage.Get("dev"), "after continue");
}

TEST_F(HttpServerTest, BadInputGetsAClearErrorAndTheServerKeepsServing) {
  struct Case {
    std::string what;
    std::string bytes;
    int status;
    bool closes;
  };
  const std::string junk = "\x16\x03\x01\x00\xa5\x01\x00\x00\xa1\x03\x03"s;
  const Case cases[] = {
      {"form without data", RawPost("name=dev"), 400, false},
      {"form without name", RawPost("data=x"), 400, false},
      {"data over the limit", RawPost(Form("dev", std::string(kMaxData + 1, 'x'))), 413, false},
      {"wrong content type",
       "POST /addScore.php HTTP/1.1\r\nContent-Type: text/plain\r\nContent-Length: 1\r\n\r\nx", 415,
       false},
      {"upload named config", RawPost(Form("config", "EnergyPrice=0")), 403, false},
      {"request over the limit",
       "POST /addScore.php HTTP/1.1\r\nContent-Length: 1000000\r\n\r\nname=",
       413, true},
      {"over the limit, expecting continue",
       "POST /addScore.php HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 1000000\r\n\r\n", 413,
       true},
      {"header section too big", "GET /time.php HTTP/1.1\r\nX-Big: " + std::string(5000, 'a'), 431,
       true},
      {"binary junk", junk, 400, true},
      {"nul bytes in a header", "GET /time.php HTTP/1.1\r\nA: \0\0\r\n\r\n"s, 400,
       true},
      {"chunked body", "POST /addScore.php HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
       501, true},
      {"unknown version", "GET /time.php HTTP/3.0\r\n\r\n", 505, true},
      {"client asks to close", "GET /time.php HTTP/1.1\r\nConnection: close\r\n\r\n", 200, true},
  };
  for (const auto& c : cases) {
    auto client = server_.Client();
    ASSERT_TRUE(client->Connect()) << c.what;
    ASSERT_TRUE(client->SendRaw(c.bytes)) << c.what;
    auto response = client->ReadResponse();
    ASSERT_TRUE(response) << c.what;
    EXPECT_EQ(response->status, c.status) << c.what << ": " << response->body;
    EXPECT_EQ(response->body.find('\n'), response->body.size() - 1) << c.what << ": one line";
    EXPECT_EQ(response->closeRequested, c.closes) << c.what;
    if (c.closes) {
      EXPECT_TRUE(client->WaitForClose()) << c.what;
    } else {
      auto next = client->Get("/time.php");
      ASSERT_TRUE(next) << c.what;
      EXPECT_EQ(next->status, 200) << c.what << ": the connection stays usable";
    }
  }
  EXPECT_EQ(server_.storage.size(), 0u);
  auto fresh = server_.Client()->Get("/time.php");
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->status, 200);
}

TEST_F(HttpServerTest, AHalfRequestThenCloseLeavesTheServerServing) {
  for (int i = 0; i < 3; ++i) {
    auto client = server_.Client();
    ASSERT_TRUE(client->Connect());
    ASSERT_TRUE(client->SendRaw("POST /addScore.php HTTP/1.1\r\nContent-Type: "
                                "application/x-www-form-urlencoded\r\nContent-Length: 100\r\n\r\nname=half"));
    client->Close();
  }
  auto client = server_.Client();
  auto response = client->PostForm("/addScore.php", {{"name", "whole"}, {"data", "x"}});
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(server_.storage.Get("half"), std::nullopt);
}

TEST_F(HttpServerTest, ASlowReaderGetsEveryPipelinedReplyWhole) {
  std::string big(kMaxData, 'b');
  ASSERT_EQ(server_.Client()->PostForm("/addScore.php", {{"name", "big"}, {"data", big}})->status, 200);
  auto client = server_.Client();
  client->SetReceiveBuffer(4096);
  ASSERT_TRUE(client->Connect());
  std::string requests;
  for (int i = 0; i < 30; ++i) requests += "GET /getScore.php?name=big HTTP/1.1\r\n\r\n";
  ASSERT_TRUE(client->SendRaw(requests));
  for (int i = 0; i < 30; ++i) {
    auto response = client->ReadResponse();
    ASSERT_TRUE(response) << i;
    EXPECT_EQ(response->body, big) << i;
  }
}

TEST_F(HttpServerTest, ManyClientsAtOnceAllGetTheirOwnData) {
  constexpr int kClients = 16;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kClients; ++t) {
    threads.emplace_back([&, t] {
      auto client = server_.Client();
      std::string name = "dev" + std::to_string(t);
      for (int i = 0; i < 20; ++i) {
        std::string data = name + "=" + std::to_string(i) + std::string(500, 'x');
        auto put = client->PostForm("/vesperin/addScore.php", {{"name", name}, {"data", data}});
        auto get = client->Get("/vesperin/getScore.php?name=" + name);
        if (!put || put->status != 200 || !get || get->body != data) ++failures;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
}

TEST_F(HttpServerTest, EachRequestLogsOneLineWithoutNamesOrData) {
  auto client = server_.Client();
  ASSERT_EQ(client->PostForm("/vesperin/addScore.php",
                             {{"name", "secret-device"}, {"data", "SECRET-SAVE-DATA"}})->status, 200);
  ASSERT_EQ(client->Get("/vesperin/getScore.php?name=secret-device")->status, 200);
  std::string all = server_.log.Joined();
  EXPECT_NE(all.find("http: POST /vesperin/addScore.php 200 3 bytes "), std::string::npos) << all;
  EXPECT_NE(all.find("http: GET /vesperin/getScore.php 200 16 bytes "), std::string::npos) << all;
  EXPECT_EQ(all.find("SECRET"), std::string::npos) << all;
  EXPECT_EQ(all.find("secret-device"), std::string::npos) << all;
}

TEST_F(HttpServerTest, StopClosesOpenConnectionsAndRefusesNewOnes) {
  auto client = server_.Client();
  ASSERT_EQ(client->Get("/time.php")->status, 200);
  int port = server_.server->Port();
  server_.server->Stop();
  EXPECT_TRUE(client->WaitForClose());
  HttpClient late("127.0.0.1", port, 1000);
  EXPECT_FALSE(late.Connect());
  server_.server->Stop();  // a second Stop is harmless
}

TEST(HttpServerTimeoutTest, AStalledRequestIsDroppedAfterTheRequestTimeout) {
  HttpServerOptions options;
  options.requestTimeoutMs = 100;
  options.idleTimeoutMs = 100;
  ServerUnderTest server(options);
  ASSERT_TRUE(server.started);
  auto client = server.Client();
  ASSERT_TRUE(client->Connect());
  ASSERT_TRUE(client->SendRaw("GET /time.php HTTP/1.1\r\nHost"));
  // Blocks until the server gives up on the request (bounded by the client's
  // own ten-second timeout).
  EXPECT_TRUE(client->WaitForClose());
  auto after = server.Client()->Get("/time.php");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->status, 200);
}

TEST(HttpServerStartTest, AnAddressInUseOrUnknownFailsToStart) {
  ServerUnderTest first;
  ASSERT_TRUE(first.started);
  HttpServerOptions taken;
  taken.port = first.server->Port();
  ServerUnderTest second(taken);
  EXPECT_FALSE(second.started);
  EXPECT_TRUE(second.log.Contains("cannot listen")) << second.log.Joined();

  HttpServerOptions bogus;
  bogus.address = "not an address";
  ServerUnderTest third(bogus);
  EXPECT_FALSE(third.started);
}

}  // namespace
}  // namespace mc::server
