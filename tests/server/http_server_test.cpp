// Tests of the HTTP front over a real loopback socket.
#include "server/http_server.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "server/form_codec.h"
#include "server/http_client.h"
#include "server/memory_storage.h"
#include "server_test_support.h"
#include "store_test_support.h"

namespace mc::server {
namespace {

using testing::LogRecorder;
using testing::StoreKind;
using namespace std::string_literals;

constexpr std::size_t kMaxData = 16 << 10;

struct ServerUnderTest {
  explicit ServerUnderTest(HttpServerOptions http = {}, StoreKind kind = StoreKind::Memory,
                           bool accessLog = true)
      : store(kind, dir, log.Sink()) {
    if (!store.skipReason.empty() || !store.storage->ok()) return;
    ServiceOptions options;
    options.unixClock = [] { return std::int64_t{1766457300}; };
    options.maxDataBytes = kMaxData;
    options.log = log.Sink();
    service = std::make_unique<SaveService>(*store.storage, options);
    http.threads = http.threads ? http.threads : 4;
    http.maxRequestBytes = 64 << 10;
    http.maxHeaderBytes = 4 << 10;
    http.log = log.Sink();
    if (accessLog) http.accessLog = log.Sink();
    server = std::make_unique<HttpServer>(*service, http);
    started = server->Start();
  }
  std::unique_ptr<HttpClient> Client() {
    return std::make_unique<HttpClient>("127.0.0.1", server->Port());
  }
  Storage& storage() { return *store.storage; }

  LogRecorder log;
  testing::TempDir dir;
  testing::TestStore store;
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

// The exchange over real sockets, against each store the server can run on.
class HttpServerTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    server_ = std::make_unique<ServerUnderTest>(HttpServerOptions{}, GetParam());
    MC_SKIP_WITHOUT_STORE(server_->store.skipReason);
    ASSERT_TRUE(server_->started) << server_->log.Joined();
  }
  std::unique_ptr<ServerUnderTest> server_;
};

TEST_P(HttpServerTest, OneKeptAliveConnectionServesSeveralRequests) {
  auto client = server_->Client();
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

TEST_P(HttpServerTest, PipelinedRequestsAreAnsweredInOrder) {
  auto client = server_->Client();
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

TEST_P(HttpServerTest, ARequestArrivingByteByByteIsServed) {
  auto client = server_->Client();
  ASSERT_TRUE(client->Connect());
  std::string request = RawPost(Form("slow", "drip"));
  for (char c : request) ASSERT_TRUE(client->SendRaw(std::string_view(&c, 1)));
  auto response = client->ReadResponse();
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(server_->storage().Get("slow"), "drip");
}

TEST_P(HttpServerTest, ExpectContinueGetsAnInterimReplyBeforeTheBody) {
  auto client = server_->Client();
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
  EXPECT_EQ(server_->storage().Get("dev"), "after continue");
}

// A client that does not know its body's length sends it in chunks: the
// upload is stored, and its decoded size is held to the same limit.
TEST_P(HttpServerTest, AChunkedUploadIsStoredAndHeldToTheRequestLimit) {
  auto chunked = [](const std::string& body, std::size_t piece) {
    std::string text =
        "POST /vesperin/addScore.php HTTP/1.1\r\nHost: t\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (std::size_t at = 0; at < body.size(); at += piece) {
      std::string part = body.substr(at, piece);
      char size[16];
      std::snprintf(size, sizeof size, "%zX", part.size());
      text += std::string(size) + "\r\n" + part + "\r\n";
    }
    return text + "0\r\n\r\n";
  };
  auto client = server_->Client();
  ASSERT_TRUE(client->Connect());
  const std::string request = chunked(Form("chunky", "2.0\nLvl=!4\n"), 7);
  for (std::size_t at = 0; at < request.size(); at += 11) {
    ASSERT_TRUE(client->SendRaw(std::string_view(request).substr(at, 11)));
  }
  auto stored = client->ReadResponse();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->status, 200) << stored->body;
  EXPECT_FALSE(stored->closeRequested);
  EXPECT_EQ(server_->storage().Get("chunky"), "2.0\nLvl=!4\n");
  auto kept = client->Get("/vesperin/getScore.php?name=chunky");
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->body, "2.0\nLvl=!4\n") << "the connection goes on after a chunked body";

  auto big = server_->Client();
  ASSERT_TRUE(big->Connect());
  ASSERT_TRUE(big->SendRaw(chunked(Form("big", std::string(70 << 10, 'x')), 4096)));
  auto refused = big->ReadResponse();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 413);
  EXPECT_TRUE(refused->closeRequested);
  EXPECT_FALSE(server_->storage().Get("big"));
}

TEST_P(HttpServerTest, BadInputGetsAClearErrorAndTheServerKeepsServing) {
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
      {"compressed body", "POST /addScore.php HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n", 501, true},
      {"unknown version", "GET /time.php HTTP/3.0\r\n\r\n", 505, true},
      {"client asks to close", "GET /time.php HTTP/1.1\r\nConnection: close\r\n\r\n", 200, true},
  };
  for (const auto& c : cases) {
    auto client = server_->Client();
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
  EXPECT_EQ(server_->storage().Count(), 0u);
  auto fresh = server_->Client()->Get("/time.php");
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->status, 200);
}

TEST_P(HttpServerTest, AHalfRequestThenCloseLeavesTheServerServing) {
  for (int i = 0; i < 3; ++i) {
    auto client = server_->Client();
    ASSERT_TRUE(client->Connect());
    ASSERT_TRUE(client->SendRaw("POST /addScore.php HTTP/1.1\r\nContent-Type: "
                                "application/x-www-form-urlencoded\r\nContent-Length: 100\r\n\r\nname=half"));
    client->Close();
  }
  auto client = server_->Client();
  auto response = client->PostForm("/addScore.php", {{"name", "whole"}, {"data", "x"}});
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(server_->storage().Get("half"), std::nullopt);
}

TEST_P(HttpServerTest, ASlowReaderGetsEveryPipelinedReplyWhole) {
  std::string big(kMaxData, 'b');
  ASSERT_EQ(server_->Client()->PostForm("/addScore.php", {{"name", "big"}, {"data", big}})->status, 200);
  auto client = server_->Client();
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

TEST_P(HttpServerTest, ManyClientsAtOnceAllGetTheirOwnData) {
  constexpr int kClients = 16;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kClients; ++t) {
    threads.emplace_back([&, t] {
      auto client = server_->Client();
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

TEST_P(HttpServerTest, EachRequestLogsOneLineWithoutNamesOrData) {
  auto client = server_->Client();
  ASSERT_EQ(client->PostForm("/vesperin/addScore.php",
                             {{"name", "secret-device"}, {"data", "SECRET-SAVE-DATA"}})->status, 200);
  ASSERT_EQ(client->Get("/vesperin/getScore.php?name=secret-device")->status, 200);
  std::string all = server_->log.Joined();
  EXPECT_NE(all.find("http: POST /vesperin/addScore.php 200 3 bytes "), std::string::npos) << all;
  EXPECT_NE(all.find("http: GET /vesperin/getScore.php 200 16 bytes "), std::string::npos) << all;
  EXPECT_EQ(all.find("SECRET"), std::string::npos) << all;
  EXPECT_EQ(all.find("secret-device"), std::string::npos) << all;
}

TEST(HttpServerAccessLogTest, WithoutAnAccessLogNoLineIsWrittenPerRequest) {
  ServerUnderTest server(HttpServerOptions{}, StoreKind::Memory, false);
  ASSERT_TRUE(server.started);
  auto client = server.Client();
  ASSERT_EQ(client->Get("/vesperin/time.php")->status, 200);
  EXPECT_NE(server.log.Joined().find("http: listening on port"), std::string::npos);
  EXPECT_EQ(server.log.Joined().find("time.php"), std::string::npos) << server.log.Joined();
}

TEST_P(HttpServerTest, StopClosesOpenConnectionsAndRefusesNewOnes) {
  auto client = server_->Client();
  ASSERT_EQ(client->Get("/time.php")->status, 200);
  int port = server_->server->Port();
  server_->server->Stop();
  EXPECT_TRUE(client->WaitForClose());
  HttpClient late("127.0.0.1", port, 1000);
  EXPECT_FALSE(late.Connect());
  server_->server->Stop();  // a second Stop is harmless
}

TEST(HttpServerTimeoutTest, AStalledRequestIsDroppedAfterTheHeaderTimeout) {
  HttpServerOptions options;
  options.headerTimeoutMs = 100;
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

INSTANTIATE_TEST_SUITE_P(Stores, HttpServerTest,
                         ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         [](const auto& info) { return testing::StoreKindName(info.param); });

// A client that sends its request a byte at a time, far apart: every byte
// would have restarted a per-byte clock.
class DripClient {
 public:
  using Clock = std::chrono::steady_clock;

  DripClient(std::string request, std::size_t burst) : request_(std::move(request)), burst_(burst) {}
  ~DripClient() {
    if (fd_ >= 0) ::close(fd_);
  }

  bool Connect(int port, const char* from) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &local.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd_, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
      return false;
    }
    ::fcntl(fd_, F_SETFL, O_NONBLOCK);
    // The first burst (a byte, or a whole head) goes at once.
    started_ = Clock::now();
    return Send(burst_);
  }

  // Sends the next byte; the clock of the burst is when the body began.
  void Drip() {
    if (!closed() && sent_ < request_.size()) Send(1);
  }

  // True once the server has closed the connection; notes when it was seen
  // and whether anything was answered first.
  bool CheckClosed() {
    if (closed()) return true;
    char byte[256];
    ssize_t n = ::recv(fd_, byte, sizeof byte, 0);
    if (n > 0) answered_ = true;
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) closedAt_ = Clock::now();
    return closed();
  }

  bool closed() const { return closedAt_ != Clock::time_point{}; }
  bool answered() const { return answered_; }
  // From the first burst to the close.
  std::int64_t OpenMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(closedAt_ - started_).count();
  }

 private:
  bool Send(std::size_t bytes) {
    bytes = std::min(bytes, request_.size() - sent_);
    ssize_t n = ::send(fd_, request_.data() + sent_, bytes, MSG_NOSIGNAL);
    if (n > 0) sent_ += static_cast<std::size_t>(n);
    return n == static_cast<ssize_t>(bytes);
  }

  std::string request_;
  std::size_t burst_;
  std::size_t sent_ = 0;
  int fd_ = -1;
  bool answered_ = false;
  Clock::time_point started_;
  Clock::time_point closedAt_;
};

TEST(HttpServerSlowClientTest, SlowClientsAreClosedByTheirDeadlineAndNeverLockOthersOut) {
  constexpr int kHeaderMs = 1000;
  constexpr std::size_t kPerAddress = 12;
  constexpr std::size_t kBodyBytes = 500;  // at 1000 bytes/s: half a second after the grace
  HttpServerOptions options;
  options.threads = 2;
  options.headerTimeoutMs = kHeaderMs;
  options.idleTimeoutMs = kHeaderMs;
  options.minBytesPerSecond = 1000;
  options.maxConnections = 64;
  options.maxConnectionsPerAddress = kPerAddress;
  ServerUnderTest server(options);
  ASSERT_TRUE(server.started);
  const int port = server.server->Port();

  // Every slot that 127.0.0.1 may hold: heads that drip a byte at a time. And
  // from 127.0.0.2 uploads whose head is whole but whose body drips.
  std::vector<std::unique_ptr<DripClient>> heads, bodies;
  for (std::size_t i = 0; i < kPerAddress; ++i) {
    heads.push_back(std::make_unique<DripClient>("GET /time.php HTTP/1.1\r\nHost: t\r\n\r\n", 1));
    ASSERT_TRUE(heads.back()->Connect(port, "127.0.0.1")) << i;
  }
  std::string body = Form("slow", std::string(kBodyBytes - 15, 'b'));
  ASSERT_EQ(body.size(), kBodyBytes);
  std::string upload = RawPost(body);
  for (int i = 0; i < 4; ++i) {
    bodies.push_back(std::make_unique<DripClient>(upload, upload.size() - body.size()));
    ASSERT_TRUE(bodies.back()->Connect(port, "127.0.0.2")) << i;
  }
  // One more from the full address is refused, and the refusal is read
  // whole: the server takes in what the client sends, also the part of the
  // body that arrives after the answer, before it closes (closing on unread
  // input would reset the connection under the client).
  for (int i = 0; i < 3; ++i) {
    HttpClient refused("127.0.0.1", port, 5000);
    refused.SetLocalAddress("127.0.0.1");
    ASSERT_TRUE(refused.Connect());
    std::string request = RawPost(Form("big", std::string(30000, 'x')));
    ASSERT_TRUE(refused.SendRaw(request.substr(0, 1000)));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(refused.SendRaw(request.substr(1000))) << "the server reset the connection";
    auto reply = refused.ReadResponse();
    ASSERT_TRUE(reply) << "the client saw a reset instead of the answer";
    EXPECT_EQ(reply->status, 503);
    EXPECT_EQ(reply->body, "too many connections; try again later\n");
  }
  // A kept-alive connection that goes quiet after one request.
  HttpClient idle("127.0.0.1", port, 5000);
  idle.SetLocalAddress("127.0.0.4");
  ASSERT_EQ(idle.Get("/time.php")->status, 200);
  auto idleSince = DripClient::Clock::now();

  // A fresh client from elsewhere, on a new connection every time, all along.
  std::atomic<bool> done{false};
  std::atomic<int> freshServed{0}, freshFailed{0};
  std::atomic<std::int64_t> slowestFreshMs{0};
  std::thread fresh([&] {
    while (!done.load()) {
      auto start = DripClient::Clock::now();
      HttpClient client("127.0.0.1", port, 5000);
      client.SetLocalAddress("127.0.0.3");
      auto reply = client.Get("/time.php");
      auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(DripClient::Clock::now() -
                                                                      start).count();
      slowestFreshMs.store(std::max(slowestFreshMs.load(), static_cast<std::int64_t>(ms)));
      (reply && reply->status == 200 ? freshServed : freshFailed)++;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });

  // Drip a byte to every slow client each 100 ms until all are closed.
  auto giveUp = DripClient::Clock::now() + std::chrono::seconds(10);
  bool allClosed = false;
  while (!allClosed && DripClient::Clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    allClosed = true;
    for (auto* group : {&heads, &bodies}) {
      for (auto& client : *group) {
        if (!client->CheckClosed()) {
          client->Drip();
          allClosed = false;
        }
      }
    }
  }
  EXPECT_TRUE(idle.WaitForClose());
  auto idleMs = std::chrono::duration_cast<std::chrono::milliseconds>(DripClient::Clock::now() -
                                                                      idleSince).count();
  done.store(true);
  fresh.join();
  ASSERT_TRUE(allClosed) << "slow clients still open after ten seconds";

  // Closed no earlier than the deadline, and not long after it (the sweep
  // runs every quarter of the shortest limit).
  constexpr int kSlackMs = 1500;
  for (auto& client : heads) {
    EXPECT_FALSE(client->answered());
    EXPECT_GE(client->OpenMs(), kHeaderMs);
    EXPECT_LE(client->OpenMs(), kHeaderMs + kSlackMs);
  }
  const int bodyDeadlineMs = kHeaderMs + static_cast<int>(kBodyBytes);
  for (auto& client : bodies) {
    EXPECT_FALSE(client->answered());
    EXPECT_GE(client->OpenMs(), bodyDeadlineMs);
    EXPECT_LE(client->OpenMs(), bodyDeadlineMs + kSlackMs);
  }
  EXPECT_GE(idleMs, kHeaderMs - 50);
  EXPECT_LE(idleMs, kHeaderMs + kSlackMs);
  EXPECT_EQ(server.storage().Get("slow"), std::nullopt);

  EXPECT_EQ(freshFailed.load(), 0);
  EXPECT_GE(freshServed.load(), 10);
  EXPECT_LT(slowestFreshMs.load(), 1000) << "a fresh client waited for an answer";
  EXPECT_TRUE(server.log.Contains("http: refused a connection: 12 open from its address"))
      << server.log.Joined();
  EXPECT_TRUE(server.log.Contains("http: dropped a request that did not arrive in time"));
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
