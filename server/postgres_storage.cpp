// postgres_storage.cpp - PostgreSQL-backed records through libpq: a bounded
// pool of connections with prepared statements, every value a bound binary
// parameter, a reply only after the commit, and reconnecting with backoff.
//
// The SQL stays within what distributed engines that speak PostgreSQL's
// protocol accept as well: one plain table with a primary key, INSERT ... ON
// CONFLICT ... DO UPDATE, no server-side functions and no advisory locks.
#include "server/postgres_storage.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "server/database_url.h"

namespace mc::server {

struct PostgresStatement {
  const char* name;
  const char* sql;
  int parameters;
  Oid types[3];
};

namespace {

using Statement = PostgresStatement;

// Names and copies are bytes (a device identifier need not be UTF-8, a copy
// may hold a NUL), so both are BYTEA; BYTEA compares bytewise, the order
// SQLite's BINARY collation gives the same names.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS saves ("
    " name BYTEA PRIMARY KEY,"
    " data BYTEA NOT NULL,"
    " updated BIGINT NOT NULL)";

// How much longer than the statement timeout a statement's answer is awaited.
constexpr int kAnswerGraceMs = 1000;

// Type identifiers of the parameters (PostgreSQL's fixed built-in OIDs).
constexpr Oid kByteaOid = 17;
constexpr Oid kInt8Oid = 20;

constexpr Statement kGet{"mc_get", "SELECT data FROM saves WHERE name = $1", 1, {kByteaOid}};
constexpr Statement kPut{"mc_put",
                         "INSERT INTO saves (name, data, updated) VALUES ($1, $2, $3)"
                         " ON CONFLICT (name) DO UPDATE"
                         " SET data = excluded.data, updated = excluded.updated",
                         3,
                         {kByteaOid, kByteaOid, kInt8Oid}};
constexpr Statement kFirstPage{
    "mc_first", "SELECT name, data, updated FROM saves ORDER BY name LIMIT $1", 1, {kInt8Oid}};
constexpr Statement kNextPage{
    "mc_next",
    "SELECT name, data, updated FROM saves WHERE name > $1 ORDER BY name LIMIT $2",
    2,
    {kByteaOid, kInt8Oid}};
constexpr Statement kCount{"mc_count", "SELECT count(*) FROM saves", 0, {}};
constexpr const Statement* kStatements[] = {&kGet, &kPut, &kFirstPage, &kNextPage, &kCount};

std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t NowUnixSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// An int8 in the binary wire form: eight bytes, most significant first.
std::string Int8(std::int64_t value) {
  std::string bytes(8, '\0');
  auto bits = static_cast<std::uint64_t>(value);
  for (int i = 7; i >= 0; --i, bits >>= 8)
    bytes[static_cast<std::size_t>(i)] = static_cast<char>(bits & 0xFF);
  return bytes;
}

std::int64_t ReadInt8(const char* bytes, int length) {
  if (length != 8) return 0;
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits = bits << 8 | static_cast<unsigned char>(bytes[i]);
  return static_cast<std::int64_t>(bits);
}

std::string Trimmed(const char* message) {
  std::string text = message ? message : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  for (char& c : text) {
    if (c == '\n') c = ' ';
  }
  return text.empty() ? "unknown error" : text;
}

// Waits until the socket is ready for `events`; false on the deadline.
bool WaitSocket(PGconn* conn, short events, std::int64_t deadlineMs, short* ready = nullptr) {
  while (true) {
    std::int64_t left = deadlineMs - NowMs();
    if (left <= 0) return false;
    pollfd probe{PQsocket(conn), events, 0};
    int n = ::poll(&probe, 1, static_cast<int>(left));
    if (n > 0) {
      if (ready) *ready = probe.revents;
      return true;
    }
    if (n < 0 && errno != EINTR) return false;
  }
}

}  // namespace

struct PostgresStorage::Link {
  PGconn* conn = nullptr;
  ~Link() { PQfinish(conn); }
};

// What one statement gave. `lost`: the connection must not be used again;
// `sent`: the statement may have reached the database (so a write may have
// happened even though no answer came).
struct PostgresStorage::Outcome {
  std::unique_ptr<PGresult, decltype(&PQclear)> result{nullptr, &PQclear};
  bool lost = false;
  bool sent = false;
  std::string error;

  ExecStatusType status() const {
    return result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
  }
  bool Is(ExecStatusType wanted) const { return !lost && status() == wanted; }
};

// A connection lent from the pool for one call; back to the pool when it is
// done, or closed when it was lost.
class PostgresStorage::Lease {
 public:
  explicit Lease(PostgresStorage& owner) : owner_(owner), link_(owner.Acquire()) {}
  ~Lease() { owner_.Release(std::move(link_)); }
  Link* get() const { return link_.get(); }
  void Lost(const std::string& error) {
    owner_.Log("lost a database connection: " + error);
    link_.reset();
    std::lock_guard lock(owner_.mutex_);
    --owner_.open_;
    owner_.freed_.notify_one();
  }

 private:
  PostgresStorage& owner_;
  std::unique_ptr<Link> link_;
};

PostgresStorage::PostgresStorage(std::string url, PostgresOptions options)
    : url_(std::move(url)),
      described_("PostgreSQL " + RedactPassword(url_)),
      options_(std::move(options)) {
  options_.connections = std::max<std::size_t>(options_.connections, 1);
  std::string error;
  auto link = Connect(error, true);
  if (!link) {
    Log("cannot use the database " + RedactPassword(url_) + ": " + error);
    return;
  }
  idle_.push_back(std::move(link));
  open_ = 1;
  ok_ = true;
}

PostgresStorage::~PostgresStorage() = default;

bool PostgresStorage::ok() const { return ok_; }

std::string PostgresStorage::Describe() const { return described_; }

std::size_t PostgresStorage::OpenConnections() const {
  std::lock_guard lock(mutex_);
  return open_;
}

void PostgresStorage::Log(const std::string& line) const {
  // libpq may quote parts of a malformed URL in its messages: whatever the
  // message, the password never reaches the log.
  std::string text = "storage: " + line;
  for (auto [offset, length] : PasswordSpans(url_)) {
    if (length < 3) continue;
    std::string secret = url_.substr(offset, length);
    for (std::size_t at; (at = text.find(secret)) != std::string::npos;)
      text.replace(at, length, "***");
  }
  EmitLog(options_.log, text);
}

std::unique_ptr<PostgresStorage::Link> PostgresStorage::Connect(std::string& error,
                                                                bool createTable) {
  // Defaults first: what the URL itself says overrides them.
  std::string timeout = std::to_string(std::max(options_.connectTimeoutSeconds, 2));
  const char* keys[] = {"connect_timeout",     "application_name", "keepalives", "keepalives_idle",
                        "keepalives_interval", "keepalives_count", "dbname",     nullptr};
  const char* values[] = {timeout.c_str(), "mergecase-server", "1", "10", "5", "3", url_.c_str(),
                          nullptr};
  auto link = std::make_unique<Link>();
  link->conn = PQconnectdbParams(keys, values, 1);
  if (!link->conn || PQstatus(link->conn) != CONNECTION_OK) {
    error = link->conn ? Trimmed(PQerrorMessage(link->conn)) : "out of memory";
    return nullptr;
  }
  if (PQsetnonblocking(link->conn, 1) != 0) {
    error = Trimmed(PQerrorMessage(link->conn));
    return nullptr;
  }
  // Notices ("relation already exists" and the like) are not for the log.
  PQsetNoticeProcessor(
      link->conn, [](void*, const char*) {}, nullptr);
  // The database gives up on a statement at the timeout itself, so one whose
  // answer came too late for us can never commit afterwards.
  Outcome limited = Simple(
      *link,
      ("SET statement_timeout = '" + std::to_string(options_.statementTimeoutMs) + "ms'").c_str());
  if (!limited.Is(PGRES_COMMAND_OK)) {
    error = "cannot set the statement timeout: " + limited.error;
    return nullptr;
  }
  // The table is made only when it is missing, so a database user that may
  // read and write it but not create tables does.
  bool missing = false;
  if (!PrepareAll(*link, error, missing)) {
    if (!missing || !createTable) return nullptr;
    if (!CreateTable(*link, error) || !PrepareAll(*link, error, missing)) return nullptr;
  }
  return link;
}

bool PostgresStorage::PrepareAll(Link& link, std::string& error, bool& missingTable) {
  for (const Statement* statement : kStatements) {
    Outcome prepared = Run(link, [statement](PGconn* conn) {
      return PQsendPrepare(conn, statement->name, statement->sql, statement->parameters,
                           statement->types);
    });
    if (!prepared.Is(PGRES_COMMAND_OK)) {
      const char* state =
          prepared.result ? PQresultErrorField(prepared.result.get(), PG_DIAG_SQLSTATE) : nullptr;
      missingTable = state && std::strcmp(state, "42P01") == 0;
      error = std::string("cannot prepare ") + statement->name + ": " + prepared.error;
      return false;
    }
  }
  return true;
}

bool PostgresStorage::CreateTable(Link& link, std::string& error) {
  // Several servers starting at once may race to create it: the loser's
  // error names a duplicate, and the table is there all the same.
  for (int attempt = 0; attempt < 2; ++attempt) {
    Outcome created = Simple(link, kCreateTable);
    if (created.Is(PGRES_COMMAND_OK)) return true;
    const char* state =
        created.result ? PQresultErrorField(created.result.get(), PG_DIAG_SQLSTATE) : nullptr;
    bool raced = state && (std::strcmp(state, "23505") == 0 || std::strcmp(state, "42P07") == 0);
    if (!raced || created.lost) {
      error = "cannot create the table saves: " + created.error;
      return false;
    }
  }
  error = "cannot create the table saves";
  return false;
}

PostgresStorage::Outcome PostgresStorage::Prepared(Link& link, const Statement& statement,
                                                   const std::vector<std::string_view>& params) {
  std::vector<const char*> values;
  std::vector<int> lengths, formats;
  for (std::string_view param : params) {
    // A zero-length value must still be a value, not NULL.
    values.push_back(param.empty() ? "" : param.data());
    lengths.push_back(static_cast<int>(param.size()));
    formats.push_back(1);
  }
  return Run(link, [&](PGconn* conn) {
    return PQsendQueryPrepared(conn, statement.name, static_cast<int>(params.size()), values.data(),
                               lengths.data(), formats.data(), 1);
  });
}

PostgresStorage::Outcome PostgresStorage::Simple(Link& link, const char* sql) {
  return Run(link, [sql](PGconn* conn) { return PQsendQuery(conn, sql); });
}

// Sends one command and collects its answer within the statement timeout,
// on a non-blocking connection, so neither a stalled database nor a lost
// network holds a worker for longer.
PostgresStorage::Outcome PostgresStorage::Run(Link& link, const std::function<int(PGconn*)>& send) {
  Outcome outcome;
  PGconn* conn = link.conn;
  // Beyond the database's own timeout: the database normally answers first,
  // with an error, and the connection stays usable.
  const std::int64_t deadline = NowMs() + options_.statementTimeoutMs + kAnswerGraceMs;
  if (!send(conn)) {
    outcome.lost = PQstatus(conn) != CONNECTION_OK;
    outcome.error = Trimmed(PQerrorMessage(conn));
    return outcome;
  }
  outcome.sent = true;
  auto lose = [&](const std::string& why) {
    outcome.lost = true;
    outcome.error = why;
    outcome.result.reset();
    return std::move(outcome);
  };
  const std::string late =
      "no answer within " + std::to_string(options_.statementTimeoutMs + kAnswerGraceMs) + " ms";
  while (true) {
    int flushed = PQflush(conn);
    if (flushed == 0) break;
    if (flushed < 0) return lose(Trimmed(PQerrorMessage(conn)));
    short ready = 0;
    if (!WaitSocket(conn, POLLIN | POLLOUT, deadline, &ready)) return lose(late);
    if ((ready & POLLIN) && !PQconsumeInput(conn)) return lose(Trimmed(PQerrorMessage(conn)));
  }
  while (true) {
    while (PQisBusy(conn)) {
      if (!WaitSocket(conn, POLLIN, deadline)) return lose(late);
      if (!PQconsumeInput(conn)) return lose(Trimmed(PQerrorMessage(conn)));
    }
    PGresult* next = PQgetResult(conn);
    if (!next) break;
    outcome.result.reset(next);
  }
  if (PQstatus(conn) != CONNECTION_OK) return lose(Trimmed(PQerrorMessage(conn)));
  if (!outcome.result) {
    outcome.error = Trimmed(PQerrorMessage(conn));
  } else if (outcome.status() != PGRES_COMMAND_OK && outcome.status() != PGRES_TUPLES_OK) {
    outcome.error = Trimmed(PQresultErrorMessage(outcome.result.get()));
  }
  return outcome;
}

std::unique_ptr<PostgresStorage::Link> PostgresStorage::Acquire() {
  std::unique_lock lock(mutex_);
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.waitMs);
  while (true) {
    while (!idle_.empty()) {
      auto link = std::move(idle_.back());
      idle_.pop_back();
      lock.unlock();
      // An idle connection has nothing to read unless the database closed
      // it (a restart says so before it goes): such a one is not used.
      pollfd probe{PQsocket(link->conn), POLLIN, 0};
      bool closedByDatabase = ::poll(&probe, 1, 0) != 0;
      if (!closedByDatabase && PQstatus(link->conn) == CONNECTION_OK) return link;
      link.reset();
      lock.lock();
      --open_;
    }
    if (open_ < options_.connections) {
      // While the database is away one request at a time tries to reach it,
      // once its wait is over; the others fail at once meanwhile.
      if (failures_ > 0 && (probing_ || NowMs() < nextAttemptMs_)) return nullptr;
      probing_ = failures_ > 0;
      ++open_;
      const std::int64_t began = NowMs();
      lock.unlock();
      std::string error;
      auto link = Connect(error, false);
      lock.lock();
      if (link) {
        NoteConnected();
        return link;
      }
      --open_;
      NoteConnectFailure(error, began);
      freed_.notify_one();
      return nullptr;
    }
    if (freed_.wait_until(lock, giveUp) == std::cv_status::timeout && idle_.empty() &&
        open_ >= options_.connections) {
      lock.unlock();
      Log("every one of the " + std::to_string(options_.connections) +
          " database connections stayed busy for " + std::to_string(options_.waitMs) + " ms");
      return nullptr;
    }
  }
}

void PostgresStorage::Release(std::unique_ptr<Link> link) {
  if (!link) return;
  std::lock_guard lock(mutex_);
  idle_.push_back(std::move(link));
  freed_.notify_one();
}

void PostgresStorage::NoteConnectFailure(const std::string& error, std::int64_t began) {
  probing_ = false;
  // Connects tried side by side before the first of them failed count once.
  if (failures_ > 0 && began < lastFailureMs_) return;
  ++failures_;
  lastFailureMs_ = NowMs();
  int shift = std::min(failures_ - 1, 16);
  std::int64_t wait =
      std::min<std::int64_t>(std::int64_t{options_.firstRetryMs} << shift, options_.longestRetryMs);
  nextAttemptMs_ = NowMs() + wait;
  if (failures_ == 1) {
    Log("cannot reach the database: " + error + "; trying again with backoff");
  } else if (failures_ % 20 == 0) {
    Log("still cannot reach the database after " + std::to_string(failures_) +
        " attempts: " + error);
  }
}

void PostgresStorage::NoteConnected() {
  probing_ = false;
  if (failures_ > 0) {
    Log("reached the database again after " + std::to_string(failures_) + " failed attempts");
  }
  failures_ = 0;
  nextAttemptMs_ = 0;
}

Lookup PostgresStorage::Find(const std::string& name) {
  if (!ok_) return {LookupStatus::Failed, {}};
  // A read may be tried again on a fresh connection when the first one
  // turns out to be gone (a database restart leaves every pooled one dead).
  for (int attempt = 0; attempt < 2; ++attempt) {
    Lease lease(*this);
    if (!lease.get()) return {LookupStatus::Failed, {}};
    Outcome outcome = Prepared(*lease.get(), kGet, {name});
    if (outcome.lost) {
      lease.Lost(outcome.error);
      continue;
    }
    if (!outcome.Is(PGRES_TUPLES_OK)) {
      Log("lookup failed: " + outcome.error);
      return {LookupStatus::Failed, {}};
    }
    PGresult* result = outcome.result.get();
    if (PQntuples(result) == 0) return {LookupStatus::Missing, {}};
    Lookup found{LookupStatus::Found, {}};
    found.data.assign(PQgetvalue(result, 0, 0),
                      static_cast<std::size_t>(PQgetlength(result, 0, 0)));
    return found;
  }
  return {LookupStatus::Failed, {}};
}

std::optional<std::string> PostgresStorage::Get(const std::string& name) {
  Lookup lookup = Find(name);
  if (lookup.status != LookupStatus::Found) return std::nullopt;
  return std::move(lookup.data);
}

bool PostgresStorage::Put(const std::string& name, const std::string& data) {
  if (!ok_) return false;
  const std::string updated = Int8(NowUnixSeconds());
  for (int attempt = 0; attempt < 2; ++attempt) {
    Lease lease(*this);
    if (!lease.get()) return false;
    Outcome outcome = Prepared(*lease.get(), kPut, {name, data, updated});
    if (outcome.lost) {
      lease.Lost(outcome.error);
      // Tried again only when it cannot have reached the database: a write
      // that may have happened is answered as failed, never written twice.
      if (!outcome.sent) continue;
      return false;
    }
    // Autocommit: the command is complete once its transaction committed.
    if (outcome.Is(PGRES_COMMAND_OK)) return true;
    Log("store failed: " + outcome.error);
    return false;
  }
  return false;
}

std::optional<std::vector<StoredRecord>> PostgresStorage::ReadPage(
    const std::optional<std::string>& after, std::size_t limit) {
  if (!ok_) return std::nullopt;
  const std::string count = Int8(static_cast<std::int64_t>(limit));
  for (int attempt = 0; attempt < 2; ++attempt) {
    Lease lease(*this);
    if (!lease.get()) return std::nullopt;
    Outcome outcome = after ? Prepared(*lease.get(), kNextPage, {*after, count})
                            : Prepared(*lease.get(), kFirstPage, {count});
    if (outcome.lost) {
      lease.Lost(outcome.error);
      continue;
    }
    if (!outcome.Is(PGRES_TUPLES_OK)) {
      Log("cannot read the saves: " + outcome.error);
      return std::nullopt;
    }
    PGresult* result = outcome.result.get();
    std::vector<StoredRecord> records(static_cast<std::size_t>(PQntuples(result)));
    for (int row = 0; row < PQntuples(result); ++row) {
      StoredRecord& record = records[static_cast<std::size_t>(row)];
      record.name.assign(PQgetvalue(result, row, 0),
                         static_cast<std::size_t>(PQgetlength(result, row, 0)));
      record.data.assign(PQgetvalue(result, row, 1),
                         static_cast<std::size_t>(PQgetlength(result, row, 1)));
      record.updated = ReadInt8(PQgetvalue(result, row, 2), PQgetlength(result, row, 2));
    }
    return records;
  }
  return std::nullopt;
}

bool PostgresStorage::WriteRecords(const std::vector<StoredRecord>& records) {
  if (!ok_) return false;
  Lease lease(*this);
  Link* link = lease.get();
  if (!link) return false;
  Outcome begun = Simple(*link, "BEGIN");
  if (!begun.Is(PGRES_COMMAND_OK)) {
    if (begun.lost)
      lease.Lost(begun.error);
    else
      Log("cannot begin a transaction: " + begun.error);
    return false;
  }
  for (const auto& record : records) {
    Outcome outcome = Prepared(*link, kPut, {record.name, record.data, Int8(record.updated)});
    if (outcome.lost) {
      lease.Lost(outcome.error);
      return false;
    }
    if (!outcome.Is(PGRES_COMMAND_OK)) {
      Log("store failed: " + outcome.error);
      Outcome undone = Simple(*link, "ROLLBACK");
      if (!undone.Is(PGRES_COMMAND_OK)) lease.Lost(undone.error);
      return false;
    }
  }
  Outcome committed = Simple(*link, "COMMIT");
  if (committed.Is(PGRES_COMMAND_OK)) return true;
  if (committed.lost)
    lease.Lost(committed.error);
  else
    Log("commit failed: " + committed.error);
  return false;
}

std::optional<std::uint64_t> PostgresStorage::Count() {
  if (!ok_) return std::nullopt;
  for (int attempt = 0; attempt < 2; ++attempt) {
    Lease lease(*this);
    if (!lease.get()) return std::nullopt;
    Outcome outcome = Prepared(*lease.get(), kCount, {});
    if (outcome.lost) {
      lease.Lost(outcome.error);
      continue;
    }
    if (!outcome.Is(PGRES_TUPLES_OK) || PQntuples(outcome.result.get()) != 1) {
      Log("cannot count the saves: " + outcome.error);
      return std::nullopt;
    }
    return static_cast<std::uint64_t>(
        ReadInt8(PQgetvalue(outcome.result.get(), 0, 0), PQgetlength(outcome.result.get(), 0, 0)));
  }
  return std::nullopt;
}

}  // namespace mc::server
