// postgres_storage.cpp - PostgreSQL-backed records through libpq: a bounded
// pool of connections with prepared statements, every value a bound binary
// parameter, a reply only after the commit, and reconnecting with backoff;
// group commits, copies kept in memory behind LISTEN/NOTIFY, and VACUUM.
//
// The SQL stays within what distributed engines that speak PostgreSQL's
// protocol accept as well: one plain table with a primary key, INSERT ... ON
// CONFLICT ... DO UPDATE, no server-side functions and no advisory locks.
// What such an engine may lack (the batch statement, NOTIFY, VACUUM, the
// table's storage settings) is probed at start and done without.
#include "server/postgres_storage.h"

#include <libpq-fe.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <map>
#include <random>
#include <unordered_map>

#include "server/database_url.h"

namespace mc::server {

struct PostgresStatement {
  const char* name;
  const char* sql;
  int parameters;
  Oid types[5];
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
constexpr Oid kByteaArrayOid = 1001;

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

// A group of uploads in one statement, so in one transaction and one commit.
// The names come sorted and distinct: one statement may not change a row
// twice, and transactions in flight at once take their rows' locks in the
// same order, so they never deadlock.
#define MC_PUT_MANY                                                                        \
  "WITH up AS (INSERT INTO saves (name, data, updated)"                                    \
  " SELECT n, d, $3 FROM unnest($1::bytea[], $2::bytea[]) AS u(n, d)"                      \
  " ON CONFLICT (name) DO UPDATE SET data = excluded.data, updated = excluded.updated"     \
  " RETURNING 1)"
constexpr Statement kPutMany{"mc_put_many", MC_PUT_MANY " SELECT count(*) FROM up", 3,
                             {kByteaArrayOid, kByteaArrayOid, kInt8Oid}};
#undef MC_PUT_MANY
// Telling the other server processes which names a group changed, once it
// has committed and before anyone is answered: a download through another
// process after the answer then finds the copy it kept gone. A transaction of
// its own, since NOTIFY holds a lock across the whole commit of the
// transaction it is in (so no two notifying uploads could commit at once);
// without synchronous commit, since nothing here needs to survive a crash of
// the database (listeners start afresh after one).
constexpr const char* kNotifyBegin = "BEGIN; SET LOCAL synchronous_commit = off; SELECT pg_notify('";
constexpr const char* kNotifyEnd = "'); COMMIT";
constexpr Statement kGetMany{
    "mc_get_many", "SELECT name, data FROM saves WHERE name = ANY($1::bytea[])", 1, {kByteaArrayOid}};

// The table's storage settings: autovacuum as soon as a few hundred versions
// are dead (not a fifth of the table: a table of few live rows and many
// uploads is all dead versions), unthrottled, on the table and on its TOAST
// table (where the copies themselves live); room on each page for the next
// version of its rows, so an upload rewrites no index. And no vacuum cuts
// the empty pages off the end of either: that takes a lock that stops every
// upload meanwhile (tens of milliseconds, several times a second under
// load). The server's own vacuum does it once uploads have stopped.
constexpr const char* kTableSettings[] = {
    "fillfactor=50",
    "autovacuum_vacuum_scale_factor=0",
    "autovacuum_vacuum_threshold=500",
    "autovacuum_vacuum_cost_delay=0",
    "vacuum_truncate=false",
};
constexpr const char* kToastSettings[] = {
    "autovacuum_vacuum_scale_factor=0",
    "autovacuum_vacuum_threshold=500",
    "autovacuum_vacuum_cost_delay=0",
    "vacuum_truncate=false",
};

// Names reported in one notification; a larger group reports "every name".
constexpr std::size_t kMaxNotifyPayload = 7000;
// Retries of a group transaction that lost a deadlock or serialization race.
constexpr int kBatchRetries = 3;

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

void PutInt32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift & 0xFF));
}

// A one-dimensional bytea[] in the binary wire form.
std::string ByteaArray(const std::vector<std::string_view>& items) {
  std::size_t bytes = 20;
  for (auto item : items) bytes += 4 + item.size();
  std::string out;
  out.reserve(bytes);
  PutInt32(out, 1);  // dimensions
  PutInt32(out, 0);  // no NULLs
  PutInt32(out, kByteaOid);
  PutInt32(out, static_cast<std::uint32_t>(items.size()));
  PutInt32(out, 1);  // lower bound
  for (auto item : items) {
    PutInt32(out, static_cast<std::uint32_t>(item.size()));
    out.append(item);
  }
  return out;
}

std::string Hex64(std::uint64_t value) {
  static const char kHex[] = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, value >>= 4) out[static_cast<std::size_t>(i)] = kHex[value & 15];
  return out;
}

const char* SqlState(const PGresult* result) {
  const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  return state ? state : "";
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

struct PostgresStorage::PendingPut {
  std::string name;
  std::shared_ptr<const std::string> data;
  PutDone done;
};

struct PostgresStorage::PendingRead {
  std::string name;
  FindDone done;
};

PostgresStorage::PostgresStorage(std::string url, PostgresOptions options)
    : url_(std::move(url)),
      described_("PostgreSQL " + RedactPassword(url_)),
      options_(std::move(options)) {
  options_.connections = std::max<std::size_t>(options_.connections, 1);
  options_.committers = std::max(options_.committers, 1);
  options_.maxBatch = std::max<std::size_t>(options_.maxBatch, 1);
  std::string error;
  auto link = Connect(error, true);
  if (!link) {
    Log("cannot use the database " + RedactPassword(url_) + ": " + error);
    return;
  }
  KeepTableSettings(*link);
  // What this engine offers beyond the plain statements.
  auto prepares = [&](const Statement& statement) {
    Outcome prepared = Run(*link, [&](PGconn* conn) {
      return PQsendPrepare(conn, statement.name, statement.sql, statement.parameters, statement.types);
    });
    return prepared.Is(PGRES_COMMAND_OK);
  };
  batchStatement_ = prepares(kPutMany);
  if (!batchStatement_) Log("the database takes no batch upsert; each upload of a group is one statement");
  if (batchStatement_ && options_.cacheBytes > 0 && LearnChannel(*link, error)) {
    notifying_ = prepares(kGetMany) && ListenOn(*link) &&
                 Simple(*link, "UNLISTEN *").Is(PGRES_COMMAND_OK) &&
                 Simple(*link, (kNotifyBegin + channel_ + "', 'start" + kNotifyEnd).c_str())
                     .Is(PGRES_COMMAND_OK);
    if (!notifying_) {
      Log("the database cannot tell other processes of changes (LISTEN/NOTIFY); every download "
          "reads it");
    }
  }
  // The listening connection counts against the bound: the pool gives it one.
  if (notifying_ && options_.connections < 2) {
    notifying_ = false;
    Log("one database connection leaves none to listen for other processes' changes; every "
        "download reads the database");
  }
  if (notifying_) {
    cache_ = std::make_unique<CopyCache>(options_.cacheBytes);
    --options_.connections;
  }
  std::random_device random;
  selfTag_ = Hex64((std::uint64_t{random()} << 32) ^ random() ^ static_cast<std::uint64_t>(::getpid()));
  idle_.push_back(std::move(link));
  open_ = 1;
  ok_ = true;
  Start();
}

PostgresStorage::~PostgresStorage() { Stop(); }

PostgresStorage::Counters PostgresStorage::counters() const {
  std::lock_guard lock(countersMutex_);
  return counters_;
}

// Brings the table's storage settings to ours when they differ (a table made
// by an older server, or by hand). Only its owner may: anyone else gets one
// log line saying what to run.
void PostgresStorage::KeepTableSettings(Link& link) {
  Outcome current = Simple(
      link,
      "SELECT coalesce(array_to_string(c.reloptions, ','), ''),"
      " coalesce(array_to_string(t.reloptions, ','), '')"
      " FROM pg_class c LEFT JOIN pg_class t ON t.oid = c.reltoastrelid"
      " WHERE c.oid = 'saves'::regclass");
  if (!current.Is(PGRES_TUPLES_OK) || PQntuples(current.result.get()) != 1) return;  // not PostgreSQL
  // The copies compressed with LZ4 where the database has it (PostgreSQL 14
  // on): a fraction of the CPU of its default compression per upload, which
  // is most of what an upload costs the database.
  Outcome compression = Simple(
      link, "SELECT attcompression FROM pg_attribute WHERE attrelid = 'saves'::regclass AND attname = 'data'");
  if (compression.Is(PGRES_TUPLES_OK) && PQntuples(compression.result.get()) == 1 &&
      std::string_view(PQgetvalue(compression.result.get(), 0, 0)) != "l") {
    Outcome lz4 = Simple(link, "ALTER TABLE saves ALTER COLUMN data SET COMPRESSION lz4");
    if (lz4.Is(PGRES_COMMAND_OK)) Log("the copies in the table saves are compressed with lz4 from now on");
  }
  auto missing = [](std::string have, const auto& wanted) {
    have = "," + have + ",";
    for (const char* setting : wanted)
      if (have.find("," + std::string(setting) + ",") == std::string::npos) return true;
    return false;
  };
  if (!missing(PQgetvalue(current.result.get(), 0, 0), kTableSettings) &&
      !missing(PQgetvalue(current.result.get(), 0, 1), kToastSettings)) {
    return;
  }
  std::string settings;
  for (const char* setting : kTableSettings) settings += std::string(settings.empty() ? "" : ", ") + setting;
  for (const char* setting : kToastSettings) settings += std::string(", toast.") + setting;
  const std::string alter = "ALTER TABLE saves SET (" + settings + ")";
  Outcome altered = Simple(link, alter.c_str());
  if (altered.Is(PGRES_COMMAND_OK)) {
    Log("set the storage settings of the table saves: " + settings);
  } else {
    Log("cannot set the storage settings of the table saves (" + altered.error +
        "); its owner may run: " + alter);
  }
}

// The notification channel: one per schema, so servers of another schema in
// the same database are not disturbed.
bool PostgresStorage::LearnChannel(Link& link, std::string& error) {
  Outcome schema = Simple(link, "SELECT coalesce(current_schema(), '')");
  if (!schema.Is(PGRES_TUPLES_OK) || PQntuples(schema.result.get()) != 1) {
    error = schema.error;
    return false;
  }
  channel_ = "mergecase_saves_" + Hex64(CopyCache::Hash(PQgetvalue(schema.result.get(), 0, 0)));
  return true;
}

bool PostgresStorage::ListenOn(Link& link) {
  return Simple(link, ("LISTEN " + channel_).c_str()).Is(PGRES_COMMAND_OK);
}

void PostgresStorage::Start() {
  // Named, so that an operator's `top -H` tells them apart.
  for (int i = 0; i < options_.committers; ++i) {
    committers_.emplace_back([this] { CommitLoop(); });
    ::pthread_setname_np(committers_.back().native_handle(), "mc-commit");
  }
  if (cache_) {
    listenWakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    listener_ = std::thread([this] { ListenLoop(); });
    ::pthread_setname_np(listener_.native_handle(), "mc-listen");
  }
  if (options_.vacuumEvery > 0) {
    vacuumer_ = std::thread([this] { VacuumLoop(); });
    ::pthread_setname_np(vacuumer_.native_handle(), "mc-vacuum");
  }
}

void PostgresStorage::Stop() {
  {
    std::lock_guard lock(putMutex_);
    stopping_ = true;
  }
  putReady_.notify_all();
  // The committers write what is queued before they end.
  for (auto& committer : committers_) committer.join();
  committers_.clear();
  if (listener_.joinable()) {
    {
      std::lock_guard lock(readMutex_);
      listenWaiting_ = false;
    }
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(listenWakeFd_, &one, sizeof one);
    listener_.join();
  }
  if (listenWakeFd_ >= 0) ::close(listenWakeFd_);
  listenWakeFd_ = -1;
  {
    std::lock_guard lock(vacuumMutex_);
    vacuumStopping_ = true;
  }
  vacuumWanted_.notify_all();
  if (vacuumer_.joinable()) vacuumer_.join();
  if (ok_) {
    Counters done = counters();
    Log(std::to_string(done.uploads) + " uploads in " + std::to_string(done.commits) +
        " group commits, " + std::to_string(done.vacuums) + " vacuums; downloads: " +
        std::to_string(done.hits) + " from memory, " + std::to_string(done.misses) +
        " from the database, in " + std::to_string(done.rounds) + " round trips");
  }
}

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
  std::vector<const Statement*> statements(std::begin(kStatements), std::end(kStatements));
  if (batchStatement_ && ok_) statements.push_back(&kPutMany);
  if (notifying_ && ok_) statements.push_back(&kGetMany);
  for (const Statement* statement : statements) {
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

// The group's upsert and its announcement in one round trip (pipeline
// mode): the upsert is a transaction of its own up to the first sync, the
// announcement another after it, sent only to be run once the first has
// committed. The outcome is the upsert's; `told` says whether the
// announcement committed too.
PostgresStorage::Outcome PostgresStorage::UpsertAndTell(Link& link,
                                                        const std::vector<std::string_view>& params,
                                                        const std::string& payload, bool& told) {
  Outcome outcome;
  told = false;
  PGconn* conn = link.conn;
  const int limitMs = options_.statementTimeoutMs + kAnswerGraceMs;
  const std::int64_t deadline = NowMs() + limitMs;
  auto lose = [&](const std::string& why) {
    outcome.lost = true;
    outcome.error = why;
    outcome.result.reset();
    return std::move(outcome);
  };
  if (!PQenterPipelineMode(conn)) {
    outcome.lost = PQstatus(conn) != CONNECTION_OK;
    outcome.error = Trimmed(PQerrorMessage(conn));
    return outcome;
  }
  std::vector<const char*> values;
  std::vector<int> lengths, formats;
  for (std::string_view param : params) {
    values.push_back(param.empty() ? "" : param.data());
    lengths.push_back(static_cast<int>(param.size()));
    formats.push_back(1);
  }
  const char* note[] = {channel_.c_str(), payload.c_str()};
  auto plain = [conn](const char* sql) { return PQsendQueryParams(conn, sql, 0, nullptr, nullptr, nullptr, nullptr, 0); };
  // Anything may have gone out from here on: a failure is a write that may have happened.
  outcome.sent = true;
  const bool queued =
      PQsendQueryPrepared(conn, kPutMany.name, static_cast<int>(params.size()), values.data(), lengths.data(),
                          formats.data(), 1) &&
      PQpipelineSync(conn) && plain("BEGIN") && plain("SET LOCAL synchronous_commit = off") &&
      PQsendQueryParams(conn, "SELECT pg_notify($1, $2)", 2, nullptr, note, nullptr, nullptr, 0) &&
      plain("COMMIT") && PQpipelineSync(conn);
  if (!queued) return lose(Trimmed(PQerrorMessage(conn)));
  const std::string late = "no answer within " + std::to_string(limitMs) + " ms";
  while (true) {
    int flushed = PQflush(conn);
    if (flushed == 0) break;
    if (flushed < 0) return lose(Trimmed(PQerrorMessage(conn)));
    short ready = 0;
    if (!WaitSocket(conn, POLLIN | POLLOUT, deadline, &ready)) return lose(late);
    if ((ready & POLLIN) && !PQconsumeInput(conn)) return lose(Trimmed(PQerrorMessage(conn)));
  }
  int syncs = 0, command = 0;
  bool tellingFailed = false;
  while (syncs < 2) {
    while (PQisBusy(conn)) {
      if (!WaitSocket(conn, POLLIN, deadline)) return lose(late);
      if (!PQconsumeInput(conn)) return lose(Trimmed(PQerrorMessage(conn)));
    }
    PGresult* next = PQgetResult(conn);
    if (!next) {
      if (PQstatus(conn) != CONNECTION_OK) return lose(Trimmed(PQerrorMessage(conn)));
      continue;  // the end of one command's results
    }
    std::unique_ptr<PGresult, decltype(&PQclear)> result(next, &PQclear);
    const ExecStatusType status = PQresultStatus(next);
    if (status == PGRES_PIPELINE_SYNC) {
      ++syncs;
      continue;
    }
    if (command++ == 0) {
      outcome.result = std::move(result);
      if (status != PGRES_TUPLES_OK) outcome.error = Trimmed(PQresultErrorMessage(next));
    } else if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      tellingFailed = true;
    }
  }
  if (!PQexitPipelineMode(conn)) return lose(Trimmed(PQerrorMessage(conn)));
  told = command == 5 && !tellingFailed;
  return outcome;
}

// Sends one command and collects its answer within the statement timeout,
// on a non-blocking connection, so neither a stalled database nor a lost
// network holds a worker for longer.
PostgresStorage::Outcome PostgresStorage::Run(Link& link, const std::function<int(PGconn*)>& send,
                                              int timeoutMs) {
  Outcome outcome;
  PGconn* conn = link.conn;
  // Beyond the database's own timeout: the database normally answers first,
  // with an error, and the connection stays usable.
  const int limitMs = timeoutMs > 0 ? timeoutMs : options_.statementTimeoutMs + kAnswerGraceMs;
  const std::int64_t deadline = NowMs() + limitMs;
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
  const std::string late = "no answer within " + std::to_string(limitMs) + " ms";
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
  } else if (outcome.status() != PGRES_COMMAND_OK && outcome.status() != PGRES_TUPLES_OK &&
             outcome.status() != PGRES_EMPTY_QUERY) {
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
  std::promise<bool> stored;
  auto answer = stored.get_future();
  PutAsync(name, data, [&stored](bool ok) { stored.set_value(ok); });
  return answer.get();
}

void PostgresStorage::PutAsync(std::string name, std::string data, PutDone done) {
  if (!ok_) return done(false);
  auto* put = new PendingPut{std::move(name), std::make_shared<const std::string>(std::move(data)),
                             std::move(done)};
  {
    std::lock_guard lock(putMutex_);
    if (!stopping_) {
      puts_.push_back(put);
      put = nullptr;
    }
  }
  if (put) {  // the committers have ended
    put->done(false);
    delete put;
    return;
  }
  putReady_.notify_one();
}

// Takes the next group: every queued upload whose name no other group in
// flight is writing, in arrival order, within the bounds. Empty only when
// stopping with nothing left.
std::vector<PostgresStorage::PendingPut*> PostgresStorage::TakeBatch() {
  std::unique_lock lock(putMutex_);
  std::vector<PendingPut*> batch;
  while (true) {
    std::size_t bytes = 0;
    std::unordered_set<std::string> taken;
    std::deque<PendingPut*> left;
    for (PendingPut* put : puts_) {
      bool free = !writing_.count(put->name);
      bool fits = batch.size() < options_.maxBatch &&
                  (batch.empty() || bytes + put->data->size() <= options_.maxBatchBytes);
      if (free && fits) {
        batch.push_back(put);
        bytes += put->data->size();
        taken.insert(put->name);
      } else {
        left.push_back(put);
      }
    }
    if (!batch.empty()) {
      puts_.swap(left);
      for (const auto& name : taken) writing_.insert(name);
      return batch;
    }
    if (stopping_ && puts_.empty()) return batch;
    putReady_.wait(lock);
  }
}

void PostgresStorage::CommitLoop() {
  while (true) {
    std::vector<PendingPut*> batch = TakeBatch();
    if (batch.empty()) return;
    const std::uint64_t stamp = cache_ ? cache_->Stamp() : 0;
    const bool stored = CommitBatch(batch, stamp);
    // A failed group may still have committed (its answer lost): this
    // process reads those names afresh rather than trust what it kept.
    if (!stored && cache_) {
      for (PendingPut* put : batch) cache_->Invalidate(CopyCache::Hash(put->name));
    }
    {
      std::lock_guard lock(putMutex_);
      for (PendingPut* put : batch) writing_.erase(put->name);
    }
    putReady_.notify_all();
    if (stored) {
      {
        std::lock_guard lock(countersMutex_);
        ++counters_.commits;
        counters_.uploads += batch.size();
      }
      if (options_.vacuumEvery > 0) {
        bool due;
        {
          std::lock_guard lock(vacuumMutex_);
          sinceVacuum_ += batch.size();
          lastUploadMs_ = NowMs();
          due = sinceVacuum_ >= options_.vacuumEvery;
        }
        if (due) vacuumWanted_.notify_one();
      }
    }
    for (PendingPut* put : batch) {
      put->done(stored);
      delete put;
    }
  }
}

// Writes one group in one transaction; true once it has committed. The
// copies go into memory before anyone is answered, so a download after the
// answer finds the new copy.
bool PostgresStorage::CommitBatch(const std::vector<PendingPut*>& batch, std::uint64_t stamp) {
  // The last upload of each name, names in byte order.
  std::map<std::string_view, const PendingPut*> last;
  for (const PendingPut* put : batch) last[put->name] = put;
  std::vector<std::string_view> names, copies;
  for (const auto& [name, put] : last) {
    names.push_back(name);
    copies.push_back(*put->data);
  }
  const std::string updated = Int8(NowUnixSeconds());
  bool stored = false;
  // What tells the other processes which names changed: a hash of each.
  std::string payload;
  bool told = false;
  if (notifying_) {
    payload = selfTag_;
    for (auto name : names) payload += " " + Hex64(CopyCache::Hash(name));
    if (payload.size() > kMaxNotifyPayload) payload = selfTag_ + " *";
  }
  if (batchStatement_) {
    const std::string nameArray = ByteaArray(names), copyArray = ByteaArray(copies);
    for (int attempt = 0; attempt <= kBatchRetries && !stored; ++attempt) {
      Lease lease(*this);
      if (!lease.get()) return false;
      Outcome outcome = notifying_ ? UpsertAndTell(*lease.get(), {nameArray, copyArray, updated}, payload, told)
                                   : Prepared(*lease.get(), kPutMany, {nameArray, copyArray, updated});
      if (outcome.lost) {
        lease.Lost(outcome.error);
        // Tried again only when it cannot have reached the database: a write
        // that may have happened is answered as failed, never written twice.
        if (!outcome.sent) continue;
        return false;
      }
      if (outcome.Is(PGRES_TUPLES_OK)) {
        stored = true;
        break;
      }
      std::string state = SqlState(outcome.result.get());
      // Rolled back whole: safe to run again.
      if ((state == "40P01" || state == "40001") && attempt < kBatchRetries) continue;
      Log("store failed: " + outcome.error);
      return false;
    }
  } else {
    std::vector<StoredRecord> records;
    for (std::size_t i = 0; i < names.size(); ++i) {
      records.push_back({std::string(names[i]), std::string(copies[i]), ReadInt8(updated.data(), 8)});
    }
    stored = WriteRecords(records);
  }
  if (stored && notifying_ && !told) {
    // The announcement sent with the upsert did not commit: once more alone.
    const std::string notify = kNotifyBegin + channel_ + "', '" + payload + kNotifyEnd;
    for (int attempt = 0; attempt < 3 && !told; ++attempt) {
      Lease lease(*this);
      if (!lease.get()) break;
      Outcome outcome = Simple(*lease.get(), notify.c_str());
      if (outcome.lost) lease.Lost(outcome.error);
      told = outcome.Is(PGRES_COMMAND_OK);
    }
    if (!told) {
      // Committed, but the others may still hold the old copies: answered as
      // failed (an upload that may have happened), as when the commit's
      // answer is lost, and this process reads these names afresh.
      Log("cannot tell the other processes of a group commit; its uploads are answered as failed");
      for (auto name : names) cache_->Invalidate(CopyCache::Hash(name));
      return false;
    }
  }
  if (stored && cache_) {
    // Replace, not Keep: a download of one of these names read from the
    // database before the commit must not keep its older copy afterwards.
    for (const auto& [name, put] : last) cache_->Replace(put->name, put->data, stamp);
  }
  return stored;
}

void PostgresStorage::FindAsync(const std::string& name, std::int64_t, FindDone done) {
  if (!ok_) return done({LookupStatus::Failed, {}});
  if (!cache_ || !caching_.load()) return done(Find(name));
  bool wake = false;
  {
    std::lock_guard lock(readMutex_);
    reads_.push_back({name, std::move(done)});
    wake = listenWaiting_;
    listenWaiting_ = false;
  }
  if (wake) {
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(listenWakeFd_, &one, sizeof one);
  }
}

// The listening connection: hears which names other processes changed and
// answers the downloads in rounds. A round is one query and a sync on it,
// sent after the downloads in it arrived; the database sends every
// notification of a change committed before then ahead of the round's sync,
// so a kept copy still there once the sync is in is current. Copies not kept
// are read by the round's query. Rounds go out as downloads come, several in
// flight at once (pipeline mode), so a download waits for one round trip.
namespace {
constexpr std::size_t kMaxRoundsInFlight = 16;
}  // namespace

struct PostgresStorage::Round {
  std::vector<PendingRead> reads;
  std::unordered_set<std::string> reading;  // the names its query reads
  std::uint64_t stamp = 0;
  std::int64_t sentMs = 0;
  std::unique_ptr<PGresult, decltype(&PQclear)> result{nullptr, &PQclear};
};

void PostgresStorage::ListenLoop() {
  std::unique_ptr<Link> link;
  std::deque<Round> inFlight;
  int failures = 0;
  std::int64_t nextAttemptMs = 0;
  auto serveDirectly = [this](std::vector<PendingRead>& reads) {
    for (PendingRead& read : reads) read.done(Find(read.name));
    reads.clear();
  };
  auto drop = [&](const std::string& why) {
    Log("lost the listening connection: " + why);
    caching_.store(false);
    link.reset();
    for (Round& round : inFlight) serveDirectly(round.reads);
    inFlight.clear();
  };
  while (true) {
    if (!link && NowMs() >= nextAttemptMs) {
      std::string error;
      link = Connect(error, false);
      if (link && (!ListenOn(*link) || !PQenterPipelineMode(link->conn))) link.reset();
      if (link) {
        // Changes made while nobody listened were not heard: start afresh.
        cache_->InvalidateAll();
        caching_.store(true);
        if (failures > 0) Log("listening for other processes' changes again");
        failures = 0;
        // The database is back for the pool as well: it need not wait out its backoff.
        std::lock_guard lock(mutex_);
        NoteConnected();
      } else {
        ++failures;
        nextAttemptMs = NowMs() + std::min<std::int64_t>(std::int64_t{options_.firstRetryMs} << std::min(failures, 6),
                                                         options_.longestRetryMs);
      }
    }
    std::vector<PendingRead> arrived;
    {
      std::lock_guard lock(readMutex_);
      if (!link || inFlight.size() < kMaxRoundsInFlight) arrived.swap(reads_);
      // Nothing to send: the next download wakes the poll below, so its round
      // goes out at once, beside those in flight.
      if (arrived.empty()) listenWaiting_ = true;
    }
    if (!arrived.empty()) {
      if (!link) {
        serveDirectly(arrived);
        continue;
      }
      if (!SendRound(*link, arrived, inFlight)) {
        drop(Trimmed(PQerrorMessage(link->conn)));
        serveDirectly(arrived);
        continue;
      }
    }
    if (arrived.empty() && inFlight.empty()) {
      std::lock_guard lock(putMutex_);
      if (stopping_) return;
    }
    short want = POLLIN;
    if (link) {
      int flushed = PQflush(link->conn);
      if (flushed < 0) {
        drop(Trimmed(PQerrorMessage(link->conn)));
        continue;
      }
      if (flushed > 0) want |= POLLOUT;
    }
    if (!arrived.empty() && !(want & POLLOUT)) {
      // Take what else has come before waiting: another round may go out.
      std::lock_guard lock(readMutex_);
      if (!reads_.empty() && inFlight.size() < kMaxRoundsInFlight) continue;
      listenWaiting_ = true;
    }
    const bool idle = inFlight.empty();
    pollfd probes[2] = {{listenWakeFd_, POLLIN, 0}, {link ? PQsocket(link->conn) : -1, want, 0}};
    ::poll(probes, link ? 2 : 1, !link ? 100 : idle ? 1000 : 50);
    std::uint64_t count;
    [[maybe_unused]] ssize_t got = ::read(listenWakeFd_, &count, sizeof count);
    {
      std::lock_guard lock(readMutex_);
      listenWaiting_ = false;
    }
    if (!link) continue;
    if (probes[1].revents & (POLLIN | POLLERR | POLLHUP)) {
      if (!PQconsumeInput(link->conn) || PQstatus(link->conn) != CONNECTION_OK) {
        drop(Trimmed(PQerrorMessage(link->conn)));
        continue;
      }
      TakeNotifications(*link);
      if (!TakeRounds(*link, inFlight)) {
        drop(Trimmed(PQerrorMessage(link->conn)));
        continue;
      }
    }
    if (!inFlight.empty() &&
        NowMs() - inFlight.front().sentMs > options_.statementTimeoutMs + kAnswerGraceMs) {
      drop("no answer within " + std::to_string(options_.statementTimeoutMs + kAnswerGraceMs) + " ms");
    }
  }
}

// Sends one round for `reads`: the copies not kept are read, and a sync
// follows. False when the connection failed.
bool PostgresStorage::SendRound(Link& link, std::vector<PendingRead>& reads, std::deque<Round>& inFlight) {
  Round round;
  round.stamp = cache_->Stamp();
  round.sentMs = NowMs();
  std::vector<std::string_view> toRead;
  for (const PendingRead& read : reads) {
    if (!round.reading.count(read.name) && !cache_->Has(read.name)) {
      round.reading.insert(read.name);
      toRead.push_back(read.name);
    }
  }
  // With every copy kept, the sync alone is the round: the database sends
  // the notifications it holds for this connection before it answers one.
  int sent = 1;
  if (!toRead.empty()) {
    const std::string names = ByteaArray(toRead);
    const char* values[] = {names.data()};
    const int lengths[] = {static_cast<int>(names.size())};
    const int formats[] = {1};
    sent = PQsendQueryPrepared(link.conn, kGetMany.name, 1, values, lengths, formats, 1);
  }
  if (!sent || !PQpipelineSync(link.conn)) return false;
  round.reads.swap(reads);
  inFlight.push_back(std::move(round));
  return true;
}

// Takes the answers that have come, in order; each round whose sync is in is
// answered. False when the connection failed.
bool PostgresStorage::TakeRounds(Link& link, std::deque<Round>& inFlight) {
  while (!inFlight.empty() && !PQisBusy(link.conn)) {
    PGresult* next = PQgetResult(link.conn);
    if (!next) {
      if (PQstatus(link.conn) != CONNECTION_OK) return false;
      if (PQisBusy(link.conn)) break;
      continue;  // the end of one command's results
    }
    if (PQresultStatus(next) != PGRES_PIPELINE_SYNC) {
      inFlight.front().result.reset(next);
      continue;
    }
    PQclear(next);
    TakeNotifications(link);
    Round round = std::move(inFlight.front());
    inFlight.pop_front();
    FinishRound(round);
  }
  return true;
}

void PostgresStorage::FinishRound(Round& round) {
  PGresult* result = round.result.get();
  const bool answered =
      round.reading.empty() ? !result : result && PQresultStatus(result) == PGRES_TUPLES_OK;
  if (!answered) {
    Log("lookup failed: " + (result ? Trimmed(PQresultErrorMessage(result)) : std::string("no answer")));
    for (PendingRead& read : round.reads) read.done({LookupStatus::Failed, {}});
    return;
  }
  std::unordered_map<std::string, std::shared_ptr<const std::string>> found;
  if (!round.reading.empty()) {
    for (int row = 0; row < PQntuples(result); ++row) {
      std::string name(PQgetvalue(result, row, 0), static_cast<std::size_t>(PQgetlength(result, row, 0)));
      auto copy = std::make_shared<const std::string>(PQgetvalue(result, row, 1),
                                                      static_cast<std::size_t>(PQgetlength(result, row, 1)));
      cache_->Keep(name, copy, round.stamp);
      found.emplace(std::move(name), std::move(copy));
    }
  }
  std::vector<PendingRead> again;
  std::uint64_t hits = 0, misses = 0;
  for (PendingRead& read : round.reads) {
    Lookup lookup;
    if (round.reading.count(read.name)) {
      ++misses;
      auto copy = found.find(read.name);
      if (copy != found.end()) {
        lookup.status = LookupStatus::Found;
        lookup.shared = copy->second;
      }
    } else if (bool wantsFile = false; auto kept = cache_->Get(read.name, &lookup.file, &wantsFile)) {
      ++hits;
      if (wantsFile) {
        lookup.file = FileCopy::Make(*kept);
        if (lookup.file) cache_->Attach(read.name, kept, lookup.file);
      }
      lookup.status = LookupStatus::Found;
      lookup.shared = std::move(kept);
    } else {
      // Changed by another process meanwhile: read in a later round.
      again.push_back(std::move(read));
      continue;
    }
    read.done(std::move(lookup));
  }
  {
    std::lock_guard lock(countersMutex_);
    counters_.hits += hits;
    counters_.misses += misses;
    ++counters_.rounds;
  }
  if (!again.empty()) {
    std::lock_guard lock(readMutex_);
    reads_.insert(reads_.begin(), std::make_move_iterator(again.begin()),
                  std::make_move_iterator(again.end()));
  }
}

// Drops the copies other processes reported changed ("TAG HASH HASH ...",
// or "TAG *" for every name); this process's own reports are skipped.
void PostgresStorage::TakeNotifications(Link& link) {
  std::uint64_t heard = 0;
  while (PGnotify* note = PQnotifies(link.conn)) {
    std::string_view text = note->extra ? note->extra : "";
    std::size_t space = text.find(' ');
    if (text.substr(0, space) != selfTag_ && space != std::string_view::npos) {
      text.remove_prefix(space + 1);
      while (!text.empty()) {
        std::size_t end = text.find(' ');
        std::string_view word = text.substr(0, end);
        if (word == "*") {
          cache_->InvalidateAll();
        } else if (word.size() == 16) {
          std::uint64_t hash = 0;
          for (char c : word) hash = hash << 4 | static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
          cache_->Invalidate(hash);
        }
        ++heard;
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
      }
    }
    PQfreemem(note);
  }
  if (heard > 0) {
    std::lock_guard lock(countersMutex_);
    counters_.invalidated += heard;
  }
}

// VACUUMs the table after every so many uploads, and once uploads have
// stopped for a moment, on a pooled connection whose statement timeout is
// lifted meanwhile (a large table takes a while). Where it may not (not the table's
// owner, an engine without VACUUM) it says so once and leaves the table to
// the database's autovacuum, which the table's settings make prompt.
void PostgresStorage::VacuumLoop() {
  // Whether the engine takes VACUUM's options (PostgreSQL 12 on).
  bool options = true;
  while (true) {
    bool idle = false;
    {
      std::unique_lock lock(vacuumMutex_);
      auto due = [&] {
        return vacuumStopping_ || sinceVacuum_ >= options_.vacuumEvery ||
               (sinceVacuum_ > 0 && NowMs() - lastUploadMs_ >= options_.vacuumIdleMs);
      };
      while (!due()) vacuumWanted_.wait_for(lock, std::chrono::milliseconds(options_.vacuumIdleMs));
      if (vacuumStopping_) return;
      idle = sinceVacuum_ < options_.vacuumEvery;
      sinceVacuum_ = 0;
    }
    // Under load the empty pages at the end stay (cutting them off locks out
    // every upload for a while); once uploads have stopped, they go back to
    // the disk.
    const char* sql = !options ? "VACUUM saves" : idle ? "VACUUM (TRUNCATE true) saves" : "VACUUM (TRUNCATE false) saves";
    Lease lease(*this);
    Link* link = lease.get();
    if (!link) continue;  // the next upload asks again; the pool logs the outage
    std::string skipped;
    PQsetNoticeProcessor(
        link->conn,
        [](void* into, const char* message) {
          std::string text = message ? message : "";
          if (text.find("skipping") != std::string::npos) *static_cast<std::string*>(into) = text;
        },
        &skipped);
    Outcome unlimited = Simple(*link, "SET statement_timeout = 0");
    Outcome vacuumed = unlimited.Is(PGRES_COMMAND_OK)
                           ? Run(*link, [sql](PGconn* conn) { return PQsendQuery(conn, sql); }, 60 * 60 * 1000)
                           : std::move(unlimited);
    if (options && !vacuumed.lost && SqlState(vacuumed.result.get()) == std::string("42601")) {
      // An older engine: no options, so the plain VACUUM from now on.
      options = false;
      sql = "VACUUM saves";
      vacuumed = Run(*link, [sql](PGconn* conn) { return PQsendQuery(conn, sql); }, 60 * 60 * 1000);
    }
    if (vacuumed.lost) {
      lease.Lost(vacuumed.error);
      continue;
    }
    PQsetNoticeProcessor(link->conn, [](void*, const char*) {}, nullptr);
    Outcome limited = Simple(
        *link,
        ("SET statement_timeout = '" + std::to_string(options_.statementTimeoutMs) + "ms'").c_str());
    if (!limited.Is(PGRES_COMMAND_OK)) lease.Lost("cannot set the statement timeout again: " + limited.error);
    if (!vacuumed.Is(PGRES_COMMAND_OK) || !skipped.empty()) {
      std::string why = skipped.empty() ? vacuumed.error : Trimmed(skipped.c_str());
      std::string state = SqlState(vacuumed.result.get());
      if (!skipped.empty() || state == "42501" || state == "0A000" || state == "42601") {
        Log("cannot vacuum the table saves (" + why + "); leaving it to autovacuum");
        return;
      }
      Log("vacuum failed: " + why);
      continue;
    }
    std::lock_guard lock(countersMutex_);
    ++counters_.vacuums;
  }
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
