// A writer killed with SIGKILL at random moments never leaves a damaged or
// mixed store: after every kill the store holds exactly one finished batch,
// never older than the last batch the writer reported as flushed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "engine/desktop/file_prefs.h"
#include "tests/desktop/test_util.h"

namespace mc {
namespace {

constexpr int kKeys = 100;
constexpr int kKills = 60;

std::string ExpectedText(int seq, int i) {
  return std::string(40 + i % 50, 'a' + seq % 26) + "\n" + std::to_string(seq);
}

struct Writer {
  pid_t pid = -1;
  int out = -1;  // the writer's standard output
  std::string buffered;

  bool Start(const std::string& folder) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    pid = ::fork();
    if (pid == 0) {
      ::dup2(fds[1], STDOUT_FILENO);
      ::close(fds[0]);
      ::close(fds[1]);
      std::string keys = std::to_string(kKeys);
      ::execl(PREFS_WRITER_PATH, PREFS_WRITER_PATH, folder.c_str(), keys.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    out = fds[0];
    return pid > 0;
  }

  // Reads acknowledgements until `count` more have arrived (or the writer ended).
  int ReadAcks(int count, int last) {
    char buf[256];
    while (count > 0) {
      ssize_t n = ::read(out, buf, sizeof buf);
      if (n <= 0) break;
      buffered.append(buf, static_cast<std::size_t>(n));
      for (auto nl = buffered.find('\n'); nl != std::string::npos; nl = buffered.find('\n')) {
        last = std::stoi(buffered.substr(0, nl));
        buffered.erase(0, nl + 1);
        --count;
      }
    }
    return last;
  }

  // Kills the writer and returns the last batch it reported.
  int Kill(int last) {
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the writer ended on its own: " << status;
    last = ReadAcks(1 << 30, last);  // whatever it wrote before dying
    ::close(out);
    return last;
  }
};

TEST(PrefsDurability, KilledWriterLeavesOldOrNewStoreNeverAMix) {
  test::TempDir dir;
  std::mt19937 rng(20261223);
  int lastAck = 0, lastSeen = 0, midFlushKills = 0, midWriteKills = 0;
  for (int round = 0; round < kKills; ++round) {
    Writer w;
    ASSERT_TRUE(w.Start(dir.path()));
    // Let it finish one to three batches, then kill it at a random moment
    // inside the next one (the delay only spreads the kill points). Waiting
    // for at least one batch keeps the test independent of how busy the
    // machine is: a writer that has not started yet proves nothing.
    int acks = 1 + static_cast<int>(rng() % 3);
    lastAck = w.ReadAcks(acks, lastAck);
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
    lastAck = w.Kill(lastAck);

    midWriteKills += std::filesystem::exists(dir / FilePrefs::kTempName);
    FilePrefs p(dir.path());
    ASSERT_EQ(p.skippedLines(), 0) << "round " << round;
    const int seq = p.GetInt("seq", 0);
    ASSERT_GE(seq, lastAck) << "a reported flush was lost in round " << round;
    ASSERT_LE(seq, lastAck + 1) << "round " << round;
    ASSERT_GE(seq, lastSeen) << "the store went back in time in round " << round;
    if (seq == lastAck + 1) ++midFlushKills;
    lastSeen = seq;
    if (seq == 0) {
      ASSERT_TRUE(p.All().empty());
      continue;
    }
    ASSERT_EQ(p.All().size(), 2u * kKeys + 1) << "round " << round;
    for (int i = 0; i < kKeys; ++i) {
      ASSERT_EQ(p.GetInt("key_" + std::to_string(i), -1), seq) << "mixed batches, round " << round;
      ASSERT_EQ(p.GetString("text_" + std::to_string(i), ""), ExpectedText(seq, i));
    }
  }
  EXPECT_GE(lastSeen, kKills) << "the writer hardly ran";
  RecordProperty("kills_between_rename_and_report", midFlushKills);
  RecordProperty("kills_while_writing_the_temp_file", midWriteKills);
}

}  // namespace
}  // namespace mc
