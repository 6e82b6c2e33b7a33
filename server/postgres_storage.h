// postgres_storage.h - the save server's shared database: one table in
// PostgreSQL (or an engine that speaks its protocol and SQL), reached through
// libpq, so several server processes can serve the same players.
//
// Uploads that arrive together are written in one transaction (group
// commit), each answered once that transaction has committed. Hot copies are
// kept in memory: every upload transaction tells the other processes which
// names it changed (NOTIFY), and a download of a kept copy is answered once
// a round trip on the listening connection has shown that no other process
// changed it before the download arrived. The table is vacuumed after every
// so many uploads, so its dead versions never pile up.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "server/copy_cache.h"

#include "server/server_log.h"
#include "server/storage.h"

struct pg_conn;

namespace mc::server {

struct PostgresStatement;

struct PostgresOptions {
  std::size_t connections = 8;    // the most this process holds open at once
  int waitMs = 2000;              // longest wait for a free connection
  int statementTimeoutMs = 5000;  // the database gives up on a statement after
                                  // this; its answer is awaited a second longer
  int connectTimeoutSeconds = 3;
  int firstRetryMs = 100;  // after a failed connect; doubles up to the next
  int longestRetryMs = 5000;
  // Group commit: at most this many uploads (and bytes) in one transaction,
  // and this many such transactions in flight at once.
  std::size_t maxBatch = 256;
  std::size_t maxBatchBytes = 16 << 20;
  int committers = 4;
  // VACUUM the table after every this many uploads (0: leave it to
  // autovacuum), and once uploads have stopped for vacuumIdleMs.
  std::size_t vacuumEvery = 2000;
  int vacuumIdleMs = 2000;
  // Copies kept in memory (0: every download reads the database).
  std::size_t cacheBytes = 256 << 20;
  LogSink log;  // empty: standard error
};

class PostgresStorage : public Storage {
 public:
  // `url` is a libpq connection URL ("postgresql://user@host:port/db"); its
  // password never reaches a log line.
  explicit PostgresStorage(std::string url, PostgresOptions options = {});
  ~PostgresStorage() override;
  PostgresStorage(const PostgresStorage&) = delete;
  PostgresStorage& operator=(const PostgresStorage&) = delete;

  // False when the database could not be reached or set up at start.
  bool ok() const override;
  std::string Describe() const override;

  // Get and Find read the database itself.
  std::optional<std::string> Get(const std::string& name) override;
  // Returns true once the upload's transaction has committed.
  bool Put(const std::string& name, const std::string& data) override;
  Lookup Find(const std::string& name) override;
  // A kept copy once the database has confirmed it, else the database's.
  void FindAsync(const std::string& name, std::int64_t arrivedNs, FindDone done) override;
  // Answered from a committer thread once the upload's group has committed.
  void PutAsync(std::string name, std::string data, PutDone done) override;

  std::optional<std::vector<StoredRecord>> ReadPage(const std::optional<std::string>& after,
                                                    std::size_t limit) override;
  bool WriteRecords(const std::vector<StoredRecord>& records) override;
  std::optional<std::uint64_t> Count() override;

  // Connections open now (idle or in use), for tests and operators.
  std::size_t OpenConnections() const;
  // For tests and the load run: what the store has done so far.
  struct Counters {
    std::uint64_t commits = 0;      // group transactions committed
    std::uint64_t uploads = 0;      // uploads they carried
    std::uint64_t vacuums = 0;      // VACUUMs run
    std::uint64_t hits = 0;         // downloads answered from memory
    std::uint64_t misses = 0;       // downloads read from the database
    std::uint64_t rounds = 0;       // round trips on the listening connection that answered downloads
    std::uint64_t invalidated = 0;  // names other processes reported changed
  };
  Counters counters() const;
  // Whether downloads may be answered from memory now (a listening
  // connection is up).
  bool caching() const { return caching_.load(); }

 private:
  struct Link;
  struct Outcome;
  class Lease;
  struct PendingPut;
  struct PendingRead;

  std::unique_ptr<Link> Connect(std::string& error, bool createTable);
  bool PrepareAll(Link& link, std::string& error, bool& missingTable);
  bool CreateTable(Link& link, std::string& error);
  void KeepTableSettings(Link& link);
  bool LearnChannel(Link& link, std::string& error);
  void Start();
  void Stop();
  void CommitLoop();
  std::vector<PendingPut*> TakeBatch();
  bool CommitBatch(const std::vector<PendingPut*>& batch, std::uint64_t stamp);
  void ListenLoop();
  bool ListenOn(Link& link);
  struct Round;
  bool SendRound(Link& link, std::vector<PendingRead>& reads, std::deque<Round>& inFlight);
  bool TakeRounds(Link& link, std::deque<Round>& inFlight);
  void FinishRound(Round& round);
  void TakeNotifications(Link& link);
  void VacuumLoop();
  std::unique_ptr<Link> Acquire();
  void Release(std::unique_ptr<Link> link);
  void NoteConnectFailure(const std::string& error, std::int64_t began);
  void NoteConnected();
  Outcome Run(Link& link, const std::function<int(pg_conn*)>& send, int timeoutMs = 0);
  Outcome Prepared(Link& link, const PostgresStatement& statement,
                   const std::vector<std::string_view>& params);
  Outcome Simple(Link& link, const char* sql);
  Outcome UpsertAndTell(Link& link, const std::vector<std::string_view>& params,
                        const std::string& payload, bool& told);
  void Log(const std::string& line) const;

  std::string url_;
  std::string described_;
  PostgresOptions options_;
  bool ok_ = false;

  // The pool: idle connections wait here; `open_` counts them with the ones
  // lent out, and never exceeds options_.connections.
  mutable std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<std::unique_ptr<Link>> idle_;
  std::size_t open_ = 0;
  // Reconnecting: after a failed connect no other is tried before
  // `nextAttemptMs_`; the wait doubles with every failure in a row, so a
  // database that is down costs each request a quick 500, not a timeout.
  int failures_ = 0;
  std::int64_t nextAttemptMs_ = 0;
  std::int64_t lastFailureMs_ = 0;
  bool probing_ = false;  // a connect is being tried after failures

  // Group commit: uploads wait here in arrival order. A name already in a
  // transaction in flight waits for it, so one process writes each name in
  // order and keeps the copy its database ends with.
  std::mutex putMutex_;
  std::condition_variable putReady_;
  std::deque<PendingPut*> puts_;
  std::unordered_set<std::string> writing_;
  bool stopping_ = false;
  std::vector<std::thread> committers_;
  bool batchStatement_ = true;  // the one-statement batch upsert works here

  // What this process tells the others (and hears from them): the channel
  // (one per schema), and its own tag, so it skips its own reports.
  std::string channel_;
  std::string selfTag_;
  bool notifying_ = false;
  std::unique_ptr<CopyCache> cache_;
  std::atomic<bool> caching_{false};
  std::mutex readMutex_;
  std::vector<PendingRead> reads_;
  int listenWakeFd_ = -1;
  bool listenWaiting_ = false;  // the listener sleeps: a new read wakes it
  std::thread listener_;

  // Vacuuming: uploads since the last VACUUM, and when the last came.
  std::mutex vacuumMutex_;
  std::condition_variable vacuumWanted_;
  std::size_t sinceVacuum_ = 0;
  std::int64_t lastUploadMs_ = 0;
  bool vacuumStopping_ = false;
  std::thread vacuumer_;

  mutable std::mutex countersMutex_;
  Counters counters_;
};

}  // namespace mc::server
