// sqlite_storage.cpp - SQLite-backed records: WAL, prepared statements with
// bound parameters only, one commit per Put.
#include "server/sqlite_storage.h"

#include <sqlite3.h>

#include <chrono>

namespace mc::server {

namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS saves ("
    " name TEXT PRIMARY KEY NOT NULL,"
    " data BLOB NOT NULL,"
    " updated INTEGER NOT NULL)";
constexpr const char* kSelect = "SELECT data FROM saves WHERE name = ?1";
constexpr const char* kUpsert =
    "INSERT INTO saves (name, data, updated) VALUES (?1, ?2, ?3)"
    " ON CONFLICT(name) DO UPDATE SET data = excluded.data, updated = excluded.updated";

// How long a connection waits for a lock held by another process (a second
// server on the same file, a backup tool) before reporting failure.
constexpr int kBusyTimeoutMs = 5000;

// sqlite3_bind_* take an int length.
constexpr std::size_t kMaxBindBytes = 0x7fffffff;

std::int64_t NowUnixSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

struct SqliteStorage::Connection {
  sqlite3* db = nullptr;
  sqlite3_stmt* select = nullptr;
  sqlite3_stmt* upsert = nullptr;

  ~Connection() {
    sqlite3_finalize(select);
    sqlite3_finalize(upsert);
    sqlite3_close(db);
  }

  bool Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
  std::string Error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }
};

// Hands a pooled reader back when the lookup is done, whatever path it took.
class SqliteStorage::ReaderLease {
 public:
  explicit ReaderLease(SqliteStorage& owner) : owner_(owner), connection_(owner.AcquireReader()) {}
  ~ReaderLease() {
    if (connection_) owner_.ReleaseReader(std::move(connection_));
  }
  Connection* get() const { return connection_.get(); }

 private:
  SqliteStorage& owner_;
  std::unique_ptr<Connection> connection_;
};

SqliteStorage::SqliteStorage(const std::string& path, SqliteSync sync, LogSink log)
    : path_(path), sync_(sync), log_(std::move(log)) {
  writer_ = Open(true);
  ok_ = writer_ != nullptr;
}

SqliteStorage::~SqliteStorage() = default;

bool SqliteStorage::ok() const { return ok_; }

void SqliteStorage::Log(const std::string& line) const { EmitLog(log_, "storage: " + line); }

std::unique_ptr<SqliteStorage::Connection> SqliteStorage::Open(bool writer) {
  auto connection = std::make_unique<Connection>();
  // Each connection is used by one thread at a time (the writer under
  // writeMutex_, readers while leased), so SQLite's own mutexes are not needed.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (writer ? SQLITE_OPEN_CREATE : 0);
  if (sqlite3_open_v2(path_.c_str(), &connection->db, flags, nullptr) != SQLITE_OK) {
    Log("cannot open database " + path_ + ": " + connection->Error());
    return nullptr;
  }
  sqlite3_busy_timeout(connection->db, kBusyTimeoutMs);
  if (writer) {
    // WAL lets readers run beside the writer; the mode is kept in the file.
    sqlite3_stmt* mode = nullptr;
    bool wal = false;
    if (sqlite3_prepare_v2(connection->db, "PRAGMA journal_mode=WAL", -1, &mode, nullptr) == SQLITE_OK &&
        sqlite3_step(mode) == SQLITE_ROW) {
      auto text = reinterpret_cast<const char*>(sqlite3_column_text(mode, 0));
      wal = text && std::string_view(text) == "wal";
    }
    sqlite3_finalize(mode);
    if (!wal) {
      Log("cannot switch " + path_ + " to WAL mode: " + connection->Error());
      return nullptr;
    }
    if (!connection->Exec(kCreateTable)) {
      Log("cannot create the table in " + path_ + ": " + connection->Error());
      return nullptr;
    }
  }
  const char* syncPragma =
      sync_ == SqliteSync::Full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL";
  if (!connection->Exec(syncPragma) ||
      sqlite3_prepare_v3(connection->db, kSelect, -1, SQLITE_PREPARE_PERSISTENT,
                         &connection->select, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v3(connection->db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT,
                         &connection->upsert, nullptr) != SQLITE_OK) {
    Log("cannot prepare statements on " + path_ + ": " + connection->Error());
    return nullptr;
  }
  return connection;
}

std::unique_ptr<SqliteStorage::Connection> SqliteStorage::AcquireReader() {
  {
    std::lock_guard lock(readersMutex_);
    if (!idleReaders_.empty()) {
      auto connection = std::move(idleReaders_.back());
      idleReaders_.pop_back();
      return connection;
    }
  }
  return Open(false);
}

void SqliteStorage::ReleaseReader(std::unique_ptr<Connection> connection) {
  std::lock_guard lock(readersMutex_);
  idleReaders_.push_back(std::move(connection));
}

Lookup SqliteStorage::Find(const std::string& name) {
  if (!ok_ || name.size() > kMaxBindBytes) return {LookupStatus::Failed, {}};
  ReaderLease lease(*this);
  Connection* connection = lease.get();
  if (!connection) return {LookupStatus::Failed, {}};
  sqlite3_stmt* select = connection->select;
  sqlite3_bind_text(select, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
  Lookup result;
  int rc = sqlite3_step(select);
  if (rc == SQLITE_ROW) {
    auto bytes = static_cast<const char*>(sqlite3_column_blob(select, 0));
    int size = sqlite3_column_bytes(select, 0);
    result.status = LookupStatus::Found;
    if (bytes && size > 0) result.data.assign(bytes, static_cast<std::size_t>(size));
  } else if (rc == SQLITE_DONE) {
    result.status = LookupStatus::Missing;
  } else {
    result.status = LookupStatus::Failed;
    Log("lookup failed: " + connection->Error());
  }
  sqlite3_reset(select);
  sqlite3_clear_bindings(select);
  return result;
}

std::optional<std::string> SqliteStorage::Get(const std::string& name) {
  Lookup lookup = Find(name);
  if (lookup.status != LookupStatus::Found) return std::nullopt;
  return std::move(lookup.data);
}

bool SqliteStorage::Put(const std::string& name, const std::string& data) {
  if (!ok_) return false;
  if (name.size() > kMaxBindBytes || data.size() > kMaxBindBytes) {
    Log("store refused: record larger than SQLite can bind");
    return false;
  }
  std::lock_guard lock(writeMutex_);
  sqlite3_stmt* upsert = writer_->upsert;
  sqlite3_bind_text(upsert, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
  // A zero-length blob must still be a blob, not NULL: bind a valid pointer.
  sqlite3_bind_blob(upsert, 2, data.empty() ? "" : data.data(), static_cast<int>(data.size()),
                    SQLITE_STATIC);
  sqlite3_bind_int64(upsert, 3, NowUnixSeconds());
  // Outside an explicit transaction the statement is its own transaction:
  // SQLITE_DONE means it has been committed to the WAL.
  int rc = sqlite3_step(upsert);
  if (rc != SQLITE_DONE) Log("store failed: " + writer_->Error());
  sqlite3_reset(upsert);
  sqlite3_clear_bindings(upsert);
  return rc == SQLITE_DONE;
}

}  // namespace mc::server
