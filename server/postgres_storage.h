// postgres_storage.h - the save server's shared database: one table in
// PostgreSQL (or an engine that speaks its protocol and SQL), reached through
// libpq, so several server processes can serve the same players.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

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

  std::optional<std::string> Get(const std::string& name) override;
  // Returns true once the upload's transaction has committed.
  bool Put(const std::string& name, const std::string& data) override;
  Lookup Find(const std::string& name) override;

  std::optional<std::vector<StoredRecord>> ReadPage(const std::optional<std::string>& after,
                                                    std::size_t limit) override;
  bool WriteRecords(const std::vector<StoredRecord>& records) override;
  std::optional<std::uint64_t> Count() override;

  // Connections open now (idle or in use), for tests and operators.
  std::size_t OpenConnections() const;

 private:
  struct Link;
  struct Outcome;
  class Lease;

  std::unique_ptr<Link> Connect(std::string& error, bool createTable);
  bool PrepareAll(Link& link, std::string& error, bool& missingTable);
  bool CreateTable(Link& link, std::string& error);
  std::unique_ptr<Link> Acquire();
  void Release(std::unique_ptr<Link> link);
  void NoteConnectFailure(const std::string& error, std::int64_t began);
  void NoteConnected();
  Outcome Run(Link& link, const std::function<int(pg_conn*)>& send);
  Outcome Prepared(Link& link, const PostgresStatement& statement,
                   const std::vector<std::string_view>& params);
  Outcome Simple(Link& link, const char* sql);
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
};

}  // namespace mc::server
