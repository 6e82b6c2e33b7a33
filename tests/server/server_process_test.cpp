// Tests of the mergecase-server program: arguments, signals, and that every
// upload it answered survives a kill -9 in the middle of a stream of uploads.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "server/form_codec.h"
#include "server/http_client.h"
#include "server_test_support.h"

namespace mc::server {
namespace {

using testing::ServerProcess;
using testing::TempDir;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class ServerProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { mc::server::testing::WriteFile(config_, "EnergyPrice=30\n"); }

  std::vector<std::string> Args() const {
    return {"--listen", "127.0.0.1:0", "--db", db_, "--config", config_, "--threads", "4"};
  }

  TempDir dir_;
  std::string db_ = dir_.File("saves.db");
  std::string config_ = dir_.File("config.txt");
  std::string log_ = dir_.File("server.log");
};

TEST_F(ServerProcessTest, ServesUntilSigtermOrSigintAndExitsCleanly) {
  for (int signal : {SIGTERM, SIGINT}) {
    ServerProcess server;
    ASSERT_TRUE(server.Spawn(Args(), log_));
    int port = server.WaitListening();
    ASSERT_GT(port, 0);
    HttpClient client("127.0.0.1", port);
    auto config = client.Get("/vesperin/getScore.php?name=config");
    ASSERT_TRUE(config);
    EXPECT_EQ(config->body, "EnergyPrice=30\n");
    server.Signal(signal);
    EXPECT_EQ(server.Wait(), 0) << "signal " << signal;
  }
  EXPECT_NE(ReadAll(log_).find("http: GET /vesperin/getScore.php 200"), std::string::npos);
}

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
      {"--listen", "127.0.0.1:0", "--db", db_, "--config"},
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

TEST_F(ServerProcessTest, AnUnusableDatabaseStopsTheStart) {
  ServerProcess server;
  ASSERT_TRUE(server.Spawn({"--listen", "127.0.0.1:0", "--db", dir_.File("missing/dir/saves.db"),
                            "--config", config_},
                           log_));
  EXPECT_EQ(server.Wait(), 1);
  EXPECT_NE(ReadAll(log_).find("missing/dir/saves.db"), std::string::npos);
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

TEST_F(ServerProcessTest, EveryAnsweredUploadSurvivesAKillNineMidStream) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  constexpr int kRounds = 5;
  constexpr int kClients = 8;
  struct Answered {
    int round;
    int client;
    long seq;
  };
  std::map<std::string, Answered> answeredEver;

  for (int round = 0; round < kRounds; ++round) {
    ServerProcess server;
    ASSERT_TRUE(server.Spawn(Args(), log_));
    int port = server.WaitListening();
    ASSERT_GT(port, 0);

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
    server.Signal(SIGKILL);
    EXPECT_EQ(server.Wait(), 128 + SIGKILL);
    for (auto& thread : threads) thread.join();
    ASSERT_GE(answered, killAfter) << "round " << round;

    for (int c = 0; c < kClients; ++c) {
      for (const auto& [name, seq] : uploaders[c].lastAnswered) answeredEver[name] = {round, c, seq};
    }
    ServerProcess restarted;
    ASSERT_TRUE(restarted.Spawn(Args(), log_));
    int newPort = restarted.WaitListening();
    ASSERT_GT(newPort, 0);
    HttpClient checker("127.0.0.1", newPort);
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
    restarted.Signal(SIGTERM);
    EXPECT_EQ(restarted.Wait(), 0);
  }
}

}  // namespace
}  // namespace mc::server
