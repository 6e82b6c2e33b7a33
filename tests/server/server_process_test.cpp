// Tests of the mergecase-server program on each store: arguments, signals,
// every upload it answered surviving a kill -9 in the middle of a stream of
// uploads, two processes over one database, and the database restarting
// under load.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "server/database_url.h"
#include "server/form_codec.h"
#include "server/http_client.h"
#include "server_test_support.h"
#include "store_test_support.h"

namespace mc::server {
namespace {

using testing::ReadFile;
using testing::ServerProcess;
using testing::StoreKind;
using testing::TempDir;
using testing::TestStore;

std::string ReadAll(const std::string& path) { return ReadFile(path); }

class ServerProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { mc::server::testing::WriteFile(config_, "EnergyPrice=30\n"); }

  TempDir dir_;
  std::string db_ = dir_.File("saves.db");
  std::string config_ = dir_.File("config.txt");
  std::string log_ = dir_.File("server.log");
};

TEST_F(ServerProcessTest, BadArgumentsPrintTheUsageAndExitWithTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--listen", "127.0.0.1", "--db", db_, "--config", config_},
      {"--listen", "127.0.0.1:70000", "--db", db_, "--config", config_},
      {"--listen", "127.0.0.1:0", "--config", config_},
      {"--listen", "127.0.0.1:0", "--db", db_},
      {"--listen", "127.0.0.1:0", "--db", db_, "--config", config_, "--threads", "many"},
      {"--listen", "127.0.0.1:0", "--db", db_, "--config", config_, "--max-data", "0"},
      {"--listen", "127.0.0.1:0", "--db", db_, "--config", config_, "--verbose"},
      {"--listen", "127.0.0.1:0", "--db", db_, "--config", config_, "--sync", "sometimes"},
      {"--listen", "127.0.0.1:0", "--db", db_, "--config", config_, "--db-connections", "0"},
      {"--listen", "127.0.0.1:0", "--db", db_, "--config", config_, "--max-connections", "0"},
      {"--listen", "127.0.0.1:0", "--db", db_, "--config", config_, "--max-per-address", "-1"},
      {"--listen", "127.0.0.1:0", "--db", db_, "--config"},
      {"--listen", "127.0.0.1:0", "--db", db_, "--config", config_, "--vacuum-every", "-1"},
      {"--listen", "127.0.0.1:0", "--db", db_, "--config", config_, "--cache-mb", "lots"},
      {"--listen", "127.0.0.1:0", "--db", db_, "--config", config_, "--access-log", ""},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::string log = dir_.File("usage" + std::to_string(i) + ".log");
    ServerProcess server;
    ASSERT_TRUE(server.Spawn(cases[i], log));
    EXPECT_EQ(server.Wait(), 2) << "case " << i;
    EXPECT_NE(ReadAll(log).find("usage: mergecase-server --listen ADDR:PORT"), std::string::npos)
        << "case " << i;
  }
}

TEST_F(ServerProcessTest, AnUnusableDatabaseStopsTheStartAndSaysWhich) {
  struct Case {
    std::string db;
    std::string mentions;
  };
  const Case cases[] = {
      {dir_.File("missing/dir/saves.db"), "missing/dir/saves.db"},
      {"postgresql://mc:NotForLogs7@127.0.0.1:1/saves", "postgresql://mc:***@127.0.0.1:1/saves"},
  };
  for (const auto& c : cases) {
    std::string log = dir_.File("unusable.log");
    ServerProcess server;
    ASSERT_TRUE(server.Spawn({"--listen", "127.0.0.1:0", "--db", c.db, "--config", config_}, log));
    EXPECT_EQ(server.Wait(), 1) << c.db;
    std::string text = ReadAll(log);
    EXPECT_NE(text.find(c.mentions), std::string::npos) << text;
    EXPECT_EQ(text.find("NotForLogs7"), std::string::npos) << text;
  }
}

// The program against each store it can run on.
class StoreProcessTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    mc::server::testing::WriteFile(config_, "EnergyPrice=30\n");
    store_ = std::make_unique<TestStore>(GetParam(), dir_);
    MC_SKIP_WITHOUT_STORE(store_->skipReason);
  }

  std::vector<std::string> Args() const {
    return {"--listen", "127.0.0.1:0", "--db", store_->db, "--config", config_, "--threads", "4"};
  }

  TempDir dir_;
  std::string config_ = dir_.File("config.txt");
  std::string log_ = dir_.File("server.log");
  std::unique_ptr<TestStore> store_;
};

TEST_P(StoreProcessTest, ServesUntilSigtermOrSigintAndExitsCleanly) {
  const std::string access = dir_.File("access.log");
  for (int signal : {SIGTERM, SIGINT}) {
    ServerProcess server;
    std::vector<std::string> args = Args();
    args.insert(args.end(), {"--access-log", access});
    ASSERT_TRUE(server.Spawn(args, log_));
    int port = server.WaitListening();
    ASSERT_GT(port, 0);
    HttpClient client("127.0.0.1", port);
    auto config = client.Get("/vesperin/getScore.php?name=config");
    ASSERT_TRUE(config);
    EXPECT_EQ(config->body, "EnergyPrice=30\n");
    auto put = client.PostForm("/vesperin/addScore.php", {{"name", "dev"}, {"data", "2.0\nLvl=!3\n"}});
    ASSERT_TRUE(put);
    EXPECT_EQ(put->status, 200);
    EXPECT_EQ(store_->storage->Get("dev"), "2.0\nLvl=!3\n") << "committed before the answer";
    // The process list shows no password once the URL has been read.
    std::string commandLine = ReadAll("/proc/" + std::to_string(server.pid()) + "/cmdline");
    EXPECT_NE(commandLine.find("--db"), std::string::npos);
    for (auto [offset, length] : PasswordSpans(store_->db)) {
      EXPECT_EQ(commandLine.find(store_->db.substr(offset, length)), std::string::npos) << commandLine;
    }
    server.Signal(signal);
    EXPECT_EQ(server.Wait(), 0) << "signal " << signal;
  }
  std::string log = ReadAll(log_);
  EXPECT_NE(ReadAll(access).find("http: GET /vesperin/getScore.php 200"), std::string::npos);
  EXPECT_EQ(log.find("http: GET"), std::string::npos) << "request lines go to the access log only";
  EXPECT_NE(log.find("storage: " + store_->storage->Describe()), std::string::npos) << log;
  EXPECT_NE(log.find("mergecase-server: stopping on signal"), std::string::npos) << log;
  EXPECT_NE(log.find("mergecase-server: stopped"), std::string::npos) << log;
  for (auto [offset, length] : PasswordSpans(store_->db)) {
    EXPECT_EQ(log.find(store_->db.substr(offset, length)), std::string::npos) << log;
  }
}

// No line per request unless asked; an access log file moved away (as log
// rotation does) is reopened on SIGHUP, and no line is lost or doubled.
TEST_P(StoreProcessTest, RequestLinesGoToAnAccessLogThatSighupReopens) {
  {
    ServerProcess quiet;
    ASSERT_TRUE(quiet.Spawn(Args(), log_));
    int port = quiet.WaitListening();
    ASSERT_GT(port, 0);
    HttpClient client("127.0.0.1", port);
    ASSERT_EQ(client.Get("/vesperin/time.php")->status, 200);
    quiet.Signal(SIGTERM);
    EXPECT_EQ(quiet.Wait(), 0);
    std::string log = ReadAll(log_);
    EXPECT_EQ(log.find("time.php"), std::string::npos) << "the default is no request lines: " << log;
    EXPECT_NE(log.find("http: listening on port"), std::string::npos) << log;
  }
  const std::string access = dir_.File("access.log"), rotated = dir_.File("access.log.1");
  std::vector<std::string> args = Args();
  args.insert(args.end(), {"--access-log", access});
  ServerProcess server;
  ASSERT_TRUE(server.Spawn(args, dir_.File("second.log")));
  int port = server.WaitListening();
  ASSERT_GT(port, 0);
  HttpClient client("127.0.0.1", port);
  ASSERT_EQ(client.Get("/vesperin/time.php")->status, 200);
  ASSERT_EQ(std::rename(access.c_str(), rotated.c_str()), 0);
  ASSERT_EQ(client.Get("/vesperin/getScore.php?name=nobody")->status, 200);  // still the old file
  server.Signal(SIGHUP);
  std::string reopened;
  for (int i = 0; i < 200 && reopened.find("reopened the access log") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    reopened = ReadAll(dir_.File("second.log"));
  }
  ASSERT_NE(reopened.find("mergecase-server: reopened the access log " + access), std::string::npos)
      << reopened;
  ASSERT_EQ(client.PostForm("/vesperin/addScore.php", {{"name", "dev"}, {"data", "x"}})->status, 200);
  server.Signal(SIGTERM);
  EXPECT_EQ(server.Wait(), 0);
  std::string before = ReadAll(rotated), after = ReadAll(access);
  EXPECT_NE(before.find("http: GET /vesperin/time.php 200"), std::string::npos) << before;
  EXPECT_NE(before.find("http: GET /vesperin/getScore.php 200"), std::string::npos) << before;
  EXPECT_EQ(before.find("addScore"), std::string::npos) << before;
  EXPECT_EQ(after, after.substr(0, after.find('\n') + 1)) << "one line: " << after;
  EXPECT_EQ(after.rfind("http: POST /vesperin/addScore.php 200 3 bytes ", 0), 0u) << after;
}

// One uploader: a few names of its own, each upload carrying a rising number
// and a body that shows when it is not whole.
struct Uploader {
  std::map<std::string, long> lastAnswered;
  long lastSent = 0;
};

std::string UploadName(int round, int client, long slot) {
  std::string name = "r";
  name += std::to_string(round);
  name += "-c";
  name += std::to_string(client);
  name += "-n";
  name += std::to_string(slot);
  return name;
}

std::string Record(const std::string& name, long seq) {
  std::string body = "2.0\nName=" + name + "\nSeq=!" + std::to_string(seq) + "\n";
  body += "Board=" + std::string(1500 + seq % 700, static_cast<char>('a' + seq % 26)) + "\n";
  return body;
}

long SeqOf(const std::string& name, const std::string& stored) {
  std::size_t at = stored.find("\nSeq=!");
  if (at == std::string::npos) return -1;
  long seq = std::atol(stored.c_str() + at + 6);
  return stored == Record(name, seq) ? seq : -1;
}

TEST_P(StoreProcessTest, EveryAnsweredUploadSurvivesAKillNineMidStream) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  const int rounds = GetParam() == StoreKind::Postgres ? 20 : 5;
  constexpr int kClients = 8;
  struct Answered {
    int round;
    int client;
    long seq;
  };
  std::map<std::string, Answered> answeredEver;

  // Each round's checker goes on serving as the next round's victim.
  auto server = std::make_unique<ServerProcess>();
  ASSERT_TRUE(server->Spawn(Args(), log_));
  int port = server->WaitListening();
  ASSERT_GT(port, 0);
  for (int round = 0; round < rounds; ++round) {
    const long killAfter = std::uniform_int_distribution<long>(20, 1500)(random);
    std::mutex mutex;
    std::condition_variable progress;
    long answered = 0;
    int running = kClients;
    std::vector<Uploader> uploaders(kClients);
    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c) {
      threads.emplace_back([&, c] {
        HttpClient client("127.0.0.1", port, 5000);
        Uploader& me = uploaders[c];
        for (long seq = 1; seq < 100000; ++seq) {
          std::string name = UploadName(round, c, seq % 3);
          me.lastSent = seq;
          auto reply = client.PostForm("/vesperin/addScore.php",
                                       {{"name", name}, {"data", Record(name, seq)}});
          if (!reply || reply->status != 200) break;  // the server is gone
          me.lastAnswered[name] = seq;
          std::lock_guard lock(mutex);
          ++answered;
          progress.notify_all();
        }
        std::lock_guard lock(mutex);
        --running;
        progress.notify_all();
      });
    }
    {
      std::unique_lock lock(mutex);
      progress.wait(lock, [&] { return answered >= killAfter || running == 0; });
    }
    server->Signal(SIGKILL);
    EXPECT_EQ(server->Wait(), 128 + SIGKILL);
    for (auto& thread : threads) thread.join();
    ASSERT_GE(answered, killAfter) << "round " << round;

    for (int c = 0; c < kClients; ++c) {
      for (const auto& [name, seq] : uploaders[c].lastAnswered) answeredEver[name] = {round, c, seq};
    }
    server = std::make_unique<ServerProcess>();
    ASSERT_TRUE(server->Spawn(Args(), log_));
    port = server->WaitListening();
    ASSERT_GT(port, 0);
    HttpClient checker("127.0.0.1", port);
    for (const auto& [name, answer] : answeredEver) {
      auto reply = checker.Get("/vesperin/getScore.php?name=" + PercentEncode(name));
      ASSERT_TRUE(reply) << name;
      long stored = SeqOf(name, reply->body);
      // The answered upload, or one sent after it that was not answered yet.
      EXPECT_GE(stored, answer.seq) << name << " after round " << round;
      if (answer.round == round) {
        EXPECT_LE(stored, uploaders[answer.client].lastSent) << name;
      }
    }
  }
  server->Signal(SIGTERM);
  EXPECT_EQ(server->Wait(), 0);
}

TEST_P(StoreProcessTest, TwoProcessesOnOneDatabaseServeAsOne) {
  ServerProcess first, second;
  ASSERT_TRUE(first.Spawn(Args(), dir_.File("first.log")));
  ASSERT_TRUE(second.Spawn(Args(), dir_.File("second.log")));
  const int ports[] = {first.WaitListening(), second.WaitListening()};
  ASSERT_GT(ports[0], 0);
  ASSERT_GT(ports[1], 0);

  HttpClient a("127.0.0.1", ports[0]), b("127.0.0.1", ports[1]);
  ASSERT_EQ(a.PostForm("/addScore.php", {{"name", "dev"}, {"data", "through the first"}})->status, 200);
  EXPECT_EQ(b.Get("/getScore.php?name=dev")->body, "through the first");
  ASSERT_EQ(b.PostForm("/addScore.php", {{"name", "dev"}, {"data", "through the second"}})->status, 200);
  EXPECT_EQ(a.Get("/getScore.php?name=dev")->body, "through the second");

  // Uploads for one name through both at once, each a whole value of one
  // letter: readers on both never see a mix, and the end is the last upload
  // of one of the writers (every one of which was acknowledged).
  std::atomic<int> failures{0}, torn{0};
  std::set<std::string> lastValues;
  std::mutex lastMutex;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      HttpClient client("127.0.0.1", ports[t % 2]);
      std::string value;
      for (int i = 0; i < 25; ++i) {
        value.assign(20000 + 37 * i, static_cast<char>('a' + (t * 3 + i) % 26));
        auto reply = client.PostForm("/addScore.php", {{"name", "race"}, {"data", value}});
        if (!reply || reply->status != 200) ++failures;
      }
      std::lock_guard lock(lastMutex);
      lastValues.insert(value);
    });
  }
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      HttpClient client("127.0.0.1", ports[t % 2]);
      for (int i = 0; i < 50; ++i) {
        auto reply = client.Get("/getScore.php?name=race");
        if (!reply || reply->status != 200) {
          ++failures;
        } else if (!reply->body.empty() &&
                   reply->body.find_first_not_of(reply->body.front()) != std::string::npos) {
          ++torn;
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(torn.load(), 0);
  auto end = a.Get("/getScore.php?name=race");
  ASSERT_TRUE(end);
  EXPECT_EQ(b.Get("/getScore.php?name=race")->body, end->body);
  EXPECT_TRUE(lastValues.count(end->body)) << "the stored copy is not a writer's last upload";
  first.Signal(SIGTERM);
  second.Signal(SIGTERM);
  EXPECT_EQ(first.Wait(), 0);
  EXPECT_EQ(second.Wait(), 0);
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreProcessTest,
                         ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         [](const auto& info) { return testing::StoreKindName(info.param); });

// Each process keeps the copies it served in memory; one acknowledged
// upload through the other must still be what the next download through this
// one returns, however fast it follows.
class CacheTest : public ::testing::TestWithParam<StoreKind> {};

TEST_P(CacheTest, ADownloadAfterAnUploadAcknowledgedByAnotherProcessReturnsTheNewCopy) {
  TempDir dir;
  TestStore store(GetParam(), dir);
  MC_SKIP_WITHOUT_STORE(store.skipReason);
  mc::server::testing::WriteFile(dir.File("config.txt"), "A=1\n");
  ServerProcess servers[2];
  int ports[2];
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(servers[i].Spawn({"--listen", "127.0.0.1:0", "--db", store.db, "--config", dir.File("config.txt"),
                                  "--threads", "2"},
                                 dir.File("server" + std::to_string(i) + ".log")));
    ports[i] = servers[i].WaitListening();
    ASSERT_GT(ports[i], 0);
  }
  HttpClient clients[2] = {HttpClient("127.0.0.1", ports[0]), HttpClient("127.0.0.1", ports[1])};
  std::mt19937 random(11);
  int stale = 0;
  for (int round = 0; round < 400; ++round) {
    const int writer = static_cast<int>(random() % 2), reader = 1 - writer;
    const std::string name = "dev" + std::to_string(random() % 4);
    const std::string value = "2.0\nRound=!" + std::to_string(round) + "\n";
    ASSERT_EQ(clients[reader].Get("/getScore.php?name=" + name)->status, 200);  // kept by the reader
    ASSERT_EQ(clients[writer].PostForm("/addScore.php", {{"name", name}, {"data", value}})->status, 200);
    auto after = clients[reader].Get("/getScore.php?name=" + name);
    ASSERT_TRUE(after);
    if (after->body != value) ++stale;
    EXPECT_EQ(clients[writer].Get("/getScore.php?name=" + name)->body, value);
  }
  EXPECT_EQ(stale, 0) << "downloads that returned a copy older than an acknowledged upload";
  for (auto& server : servers) {
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(), 0);
  }
  // Served from memory for the most part: the copies were kept.
  for (int i = 0; i < 2; ++i) {
    std::string log = ReadAll(dir.File("server" + std::to_string(i) + ".log"));
    std::size_t at = log.find(" from memory");
    ASSERT_NE(at, std::string::npos) << log;
    std::size_t start = log.rfind(' ', at - 1) + 1;
    EXPECT_GT(std::stol(log.substr(start, at - start)), 200) << log;
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, CacheTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         [](const auto& info) { return testing::StoreKindName(info.param); });

// The database goes away under load and comes back: meanwhile every request
// is answered 500 or 503 (never an empty copy, never no answer), afterwards
// the server serves again without being touched, and no acknowledged upload
// is lost.
TEST(PostgresRestartTest, TheServerAnswersFailuresWhileTheDatabaseIsDownAndRecoversByItself) {
  testing::OwnCluster cluster;
  MC_SKIP_WITHOUT_STORE(cluster.reason());
  TempDir dir;
  mc::server::testing::WriteFile(dir.File("config.txt"), "A=1\n");
  ServerProcess server;
  ASSERT_TRUE(server.Spawn({"--listen", "127.0.0.1:0", "--db", cluster.url(), "--config",
                            dir.File("config.txt"), "--threads", "4"},
                           dir.File("server.log")));
  const int port = server.WaitListening();
  ASSERT_GT(port, 0);

  using Clock = std::chrono::steady_clock;
  constexpr int kClients = 6;
  std::atomic<bool> stop{false};
  std::atomic<Clock::rep> upAt{Clock::time_point::max().time_since_epoch().count()};
  std::mutex mutex;
  std::map<int, int> statuses;
  int unanswered = 0, staleDownloads = 0, failuresWhileDown = 0, successes = 0;
  std::vector<bool> recovered(kClients, false);
  std::vector<std::map<std::string, long>> answered(kClients);
  std::vector<std::thread> threads;
  std::atomic<bool> down{false};
  for (int c = 0; c < kClients; ++c) {
    threads.emplace_back([&, c] {
      HttpClient client("127.0.0.1", port, 5000);
      for (long seq = 1; !stop.load(); ++seq) {
        std::string name = "c" + std::to_string(c) + "-n" + std::to_string(seq % 3);
        bool upload = seq % 2 == 1 || !answered[c].count(name);
        long known = answered[c].count(name) ? answered[c][name] : 0;
        auto reply = upload ? client.PostForm("/addScore.php",
                                              {{"name", name}, {"data", Record(name, seq)}})
                            : client.Get("/getScore.php?name=" + name);
        bool afterUp = Clock::now().time_since_epoch().count() > upAt.load();
        std::lock_guard lock(mutex);
        if (!reply) {
          ++unanswered;
          continue;
        }
        ++statuses[reply->status];
        if (reply->status == 200) {
          ++successes;
          if (afterUp) recovered[c] = true;
          if (upload) answered[c][name] = seq;
          if (!upload && SeqOf(name, reply->body) < known) ++staleDownloads;
        } else if (down.load()) {
          ++failuresWhileDown;
        }
      }
    });
  }
  auto waitFor = [&](auto done, int seconds) {
    auto giveUp = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < giveUp) {
      {
        std::lock_guard lock(mutex);
        if (done()) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  };
  EXPECT_TRUE(waitFor([&] { return successes >= 300; }, 20));
  down.store(true);
  ASSERT_TRUE(cluster.Down());
  // Down for a second at least, long enough for the reconnect waits to grow.
  auto downSince = Clock::now();
  auto downLongEnough = [&] {
    return failuresWhileDown >= 50 && Clock::now() - downSince > std::chrono::seconds(1);
  };
  EXPECT_TRUE(waitFor(downLongEnough, 20)) << "no failures while down";
  ASSERT_TRUE(cluster.Up());
  down.store(false);
  upAt.store(Clock::now().time_since_epoch().count());
  auto allRecovered = [&] {
    return std::all_of(recovered.begin(), recovered.end(), [](bool r) { return r; });
  };
  EXPECT_TRUE(waitFor(allRecovered, 20)) << "the server did not recover by itself";
  stop.store(true);
  for (auto& thread : threads) thread.join();

  EXPECT_EQ(unanswered, 0) << "a request went unanswered";
  EXPECT_EQ(staleDownloads, 0) << "a download gave less than an acknowledged upload";
  for (const auto& [status, count] : statuses) {
    EXPECT_TRUE(status == 200 || status == 500 || status == 503) << status << " x" << count;
  }
  EXPECT_GT(statuses[500] + statuses[503], 0);
  HttpClient checker("127.0.0.1", port);
  for (int c = 0; c < kClients; ++c) {
    for (const auto& [name, seq] : answered[c]) {
      auto reply = checker.Get("/getScore.php?name=" + name);
      ASSERT_TRUE(reply);
      EXPECT_GE(SeqOf(name, reply->body), seq) << name << ": an acknowledged upload was lost";
    }
  }
  server.Signal(SIGTERM);
  EXPECT_EQ(server.Wait(), 0);
  std::string log = ReadAll(dir.File("server.log"));
  EXPECT_NE(log.find("storage: cannot reach the database"), std::string::npos) << log.substr(0, 4000);
  EXPECT_NE(log.find("storage: reached the database again"), std::string::npos) << log.substr(0, 4000);
}

}  // namespace
}  // namespace mc::server
