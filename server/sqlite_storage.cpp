// sqlite_storage.cpp - SQLite-backed records: WAL, prepared statements with
// bound parameters only, a reply only after the commit.
#include "server/sqlite_storage.h"

#include <sqlite3.h>

#include <chrono>
#include <semaphore>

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
// Names compare as bytes (SQLite's BINARY collation), the order the
// PostgreSQL store pages its BYTEA names in.
constexpr const char* kFirstPage =
    "SELECT name, data, updated FROM saves ORDER BY name LIMIT ?1";
constexpr const char* kNextPage =
    "SELECT name, data, updated FROM saves WHERE name > ?1 ORDER BY name LIMIT ?2";
constexpr const char* kCount = "SELECT count(*) FROM saves";
// Moves whenever another connection (of this process or another) committed
// since this connection last asked; never for its own commits.
constexpr const char* kDataVersion = "PRAGMA data_version";

// How long a connection waits for a lock held by another process (a second
// server on the same file, a backup tool) before reporting failure.
constexpr int kBusyTimeoutMs = 5000;

// WAL size (in pages) after which a commit asks for a checkpoint; SQLite's
// own default threshold.
constexpr int kCheckpointPages = 1000;

// Bounds of one transaction of queued uploads.
constexpr std::size_t kMaxBatchRecords = 128;
constexpr std::size_t kMaxBatchBytes = 16 << 20;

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
  sqlite3_stmt* version = nullptr;

  ~Connection() {
    sqlite3_finalize(select);
    sqlite3_finalize(upsert);
    sqlite3_finalize(version);
    sqlite3_close(db);
  }

  bool Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
  std::string Error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }
  // This connection's data version, or none when the file cannot be read.
  std::optional<std::int64_t> DataVersion() {
    std::optional<std::int64_t> value;
    if (sqlite3_step(version) == SQLITE_ROW) value = sqlite3_column_int64(version, 0);
    sqlite3_reset(version);
    return value;
  }
};

// One upload waiting for the writer thread; lives on the caller's stack until
// `done` is released.
struct SqliteStorage::PendingPut {
  const std::string& name;
  const std::string& data;
  bool ok = false;
  std::binary_semaphore done{0};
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

SqliteStorage::SqliteStorage(const std::string& path, SqliteSync sync, LogSink log,
                             std::size_t cacheBytes)
    : path_(path), sync_(sync), log_(std::move(log)) {
  writer_ = Open(true);
  if (writer_) checkpointer_ = Open(false);
  ok_ = writer_ && checkpointer_;
  if (!ok_) return;
  if (cacheBytes > 0) {
    versioner_ = Open(false);
    auto kept = versioner_ ? versioner_->DataVersion() : std::nullopt;
    auto written = writer_->DataVersion();
    if (kept && written) {
      // Nothing is kept yet: whatever was committed before is read afresh.
      keptVersion_ = *kept;
      writerVersion_ = *written;
      cache_ = std::make_unique<CopyCache>(cacheBytes);
    } else {
      Log("cannot read the data version of " + path_ + "; every download reads the file");
      versioner_.reset();
    }
  }
  // Replaces SQLite's automatic checkpoint, which would run inside a commit.
  sqlite3_wal_hook(writer_->db, &SqliteStorage::OnCommit, this);
  writerThread_ = std::thread([this] { WriterLoop(); });
  checkpointThread_ = std::thread([this] { CheckpointLoop(); });
}

SqliteStorage::~SqliteStorage() {
  {
    std::lock_guard lock(queueMutex_);
    writerStopping_ = true;
  }
  queueReady_.notify_one();
  if (writerThread_.joinable()) writerThread_.join();
  {
    std::lock_guard lock(checkpointMutex_);
    checkpointStopping_ = true;
  }
  checkpointWanted_.notify_one();
  if (checkpointThread_.joinable()) checkpointThread_.join();
  if (cache_) {
    Log("downloads: " + std::to_string(hits_.load()) + " from memory, " + std::to_string(misses_.load()) +
        " from the file");
  }
}

bool SqliteStorage::ok() const { return ok_; }

std::string SqliteStorage::Describe() const { return "SQLite file " + path_; }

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
      sqlite3_prepare_v3(connection->db, kDataVersion, -1, SQLITE_PREPARE_PERSISTENT,
                         &connection->version, nullptr) != SQLITE_OK ||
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

// True when the kept copies are as new as every commit made before
// `arrivedNs`: nothing was committed since they were last known current but
// by this process's writer, which replaced the copies it wrote before it
// answered their uploads. One check serves every download that had arrived
// before it began (an upload acknowledged before such a download was
// committed before the check). `stamp` then guards what a read of the file
// may keep (see CopyCache).
bool SqliteStorage::KeptCopiesCurrent(std::int64_t arrivedNs, std::uint64_t& stamp) {
  std::lock_guard lock(versionMutex_);
  if (lastCurrentCheckNs_ <= arrivedNs) {
    const std::int64_t began = SteadyNanos();
    auto now = versioner_->DataVersion();
    if (!now) return false;
    if (*now != keptVersion_) {
      // Commits since: this process's own, or also another's? The writer's
      // data version tells, when the writer is free to be asked; else the
      // download reads the file and the next one asks again.
      std::unique_lock writeLock(writeMutex_, std::try_to_lock);
      if (!writeLock.owns_lock() || !NoOtherWriterSince()) return false;
      keptVersion_ = *now;
    }
    lastCurrentCheckNs_ = began;
  }
  stamp = cache_->Stamp();
  return true;
}

// Under writeMutex_: whether no other connection than the writer committed
// since the writer last asked. When one did, every kept copy goes (which names
// it changed is not known); the copies read from then on are current again.
bool SqliteStorage::NoOtherWriterSince() {
  auto now = writer_->DataVersion();
  if (!now) return false;
  if (*now == writerVersion_) return true;
  cache_->InvalidateAll();
  writerVersion_ = *now;
  return true;
}

void SqliteStorage::FindAsync(const std::string& name, std::int64_t arrivedNs, FindDone done) {
  if (!cache_) return done(Find(name));
  std::uint64_t stamp = 0;
  const bool current = KeptCopiesCurrent(arrivedNs > 0 ? arrivedNs : SteadyNanos(), stamp);
  if (current) {
    Lookup lookup;
    bool wantsFile = false;
    if (auto kept = cache_->Get(name, &lookup.file, &wantsFile)) {
      hits_.fetch_add(1, std::memory_order_relaxed);
      if (wantsFile) {
        lookup.file = FileCopy::Make(*kept);
        if (lookup.file) cache_->Attach(name, kept, lookup.file);
      }
      lookup.status = LookupStatus::Found;
      lookup.shared = std::move(kept);
      return done(std::move(lookup));
    }
  }
  // Read after the version was asked: what it finds is at least as new.
  Lookup lookup = Find(name);
  misses_.fetch_add(1, std::memory_order_relaxed);
  if (lookup.status == LookupStatus::Found) {
    auto copy = std::make_shared<const std::string>(std::move(lookup.data));
    lookup.data.clear();
    if (current) cache_->Keep(name, copy, stamp);
    lookup.shared = std::move(copy);
  }
  done(std::move(lookup));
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
  PendingPut put{name, data};
  {
    std::lock_guard lock(queueMutex_);
    if (writerStopping_) return false;
    queue_.push_back(&put);
  }
  queueReady_.notify_one();
  put.done.acquire();
  return put.ok;
}

void SqliteStorage::WriterLoop() {
  std::vector<PendingPut*> batch;
  while (true) {
    {
      std::unique_lock lock(queueMutex_);
      queueReady_.wait(lock, [this] { return !queue_.empty() || writerStopping_; });
      if (queue_.empty()) return;  // stopping, and every upload is answered
      std::size_t bytes = 0;
      while (!queue_.empty() && batch.size() < kMaxBatchRecords &&
             (batch.empty() || bytes + queue_.front()->data.size() <= kMaxBatchBytes)) {
        bytes += queue_.front()->data.size();
        batch.push_back(queue_.front());
        queue_.pop_front();
      }
    }
    {
      std::lock_guard writeLock(writeMutex_);
      const std::uint64_t stamp = cache_ ? cache_->Stamp() : 0;
      WriteBatch(batch);
      // Before anyone is answered, and while the writer is held (so a
      // download that finds the data version moved waits for this): the
      // copies written replace the kept ones.
      if (cache_) {
        for (PendingPut* put : batch) {
          if (put->ok) {
            cache_->Replace(put->name, std::make_shared<const std::string>(put->data), stamp);
          } else {
            // A failed commit may still have reached the file: read it afresh.
            cache_->Invalidate(CopyCache::Hash(put->name));
          }
        }
      }
    }
    // After release the caller may return and its PendingPut is gone.
    for (PendingPut* put : batch) put->done.release();
    batch.clear();
  }
}

bool SqliteStorage::Upsert(const std::string& name, const std::string& data, std::int64_t updated) {
  sqlite3_stmt* upsert = writer_->upsert;
  sqlite3_bind_text(upsert, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
  // A zero-length blob must still be a blob, not NULL: bind a valid pointer.
  sqlite3_bind_blob(upsert, 2, data.empty() ? "" : data.data(), static_cast<int>(data.size()),
                    SQLITE_STATIC);
  sqlite3_bind_int64(upsert, 3, updated);
  int rc = sqlite3_step(upsert);
  if (rc != SQLITE_DONE) Log("store failed: " + writer_->Error());
  sqlite3_reset(upsert);
  sqlite3_clear_bindings(upsert);
  return rc == SQLITE_DONE;
}

void SqliteStorage::WriteBatch(const std::vector<PendingPut*>& batch) {
  // Outside an explicit transaction a statement is its own transaction:
  // SQLITE_DONE means it has been committed to the WAL.
  if (batch.size() > 1 && writer_->Exec("BEGIN IMMEDIATE")) {
    bool all = true;
    for (PendingPut* put : batch) {
      if (!(all = Upsert(put->name, put->data, NowUnixSeconds()))) break;
    }
    if (all && writer_->Exec("COMMIT")) {
      for (PendingPut* put : batch) put->ok = true;
      return;
    }
    // One record failed (or the commit did): undo the batch and store the
    // records one by one, so each upload gets its own true answer.
    writer_->Exec("ROLLBACK");
  }
  for (PendingPut* put : batch) put->ok = Upsert(put->name, put->data, NowUnixSeconds());
}

std::optional<std::vector<StoredRecord>> SqliteStorage::ReadPage(
    const std::optional<std::string>& after, std::size_t limit) {
  if (!ok_ || (after && after->size() > kMaxBindBytes)) return std::nullopt;
  ReaderLease lease(*this);
  Connection* connection = lease.get();
  if (!connection) return std::nullopt;
  sqlite3_stmt* page = nullptr;
  if (sqlite3_prepare_v2(connection->db, after ? kNextPage : kFirstPage, -1, &page, nullptr) !=
      SQLITE_OK) {
    Log("cannot read the saves: " + connection->Error());
    return std::nullopt;
  }
  if (after) sqlite3_bind_text(page, 1, after->data(), static_cast<int>(after->size()), SQLITE_STATIC);
  sqlite3_bind_int64(page, after ? 2 : 1, static_cast<sqlite3_int64>(limit));
  std::vector<StoredRecord> records;
  int rc;
  while ((rc = sqlite3_step(page)) == SQLITE_ROW) {
    StoredRecord record;
    auto column = [page](int index) {
      auto bytes = static_cast<const char*>(sqlite3_column_blob(page, index));
      int size = sqlite3_column_bytes(page, index);
      return bytes && size > 0 ? std::string(bytes, static_cast<std::size_t>(size)) : std::string();
    };
    record.name = column(0);
    record.data = column(1);
    record.updated = sqlite3_column_int64(page, 2);
    records.push_back(std::move(record));
  }
  if (rc != SQLITE_DONE) Log("cannot read the saves: " + connection->Error());
  sqlite3_finalize(page);
  if (rc != SQLITE_DONE) return std::nullopt;
  return records;
}

bool SqliteStorage::WriteRecords(const std::vector<StoredRecord>& records) {
  if (!ok_) return false;
  for (const auto& record : records) {
    if (record.name.size() > kMaxBindBytes || record.data.size() > kMaxBindBytes) return false;
  }
  std::lock_guard writeLock(writeMutex_);
  // However it ends (a failed commit may still have reached the file), the
  // kept copies of these names go once it has, and reads begun before then
  // keep none.
  struct Forget {
    CopyCache* cache;
    const std::vector<StoredRecord>& records;
    ~Forget() {
      if (!cache) return;
      for (const auto& record : records) cache->Invalidate(CopyCache::Hash(record.name));
    }
  } forget{cache_.get(), records};
  if (!writer_->Exec("BEGIN IMMEDIATE")) {
    Log("cannot begin a transaction: " + writer_->Error());
    return false;
  }
  for (const auto& record : records) {
    if (!Upsert(record.name, record.data, record.updated)) {
      writer_->Exec("ROLLBACK");
      return false;
    }
  }
  if (writer_->Exec("COMMIT")) return true;
  Log("commit failed: " + writer_->Error());
  writer_->Exec("ROLLBACK");
  return false;
}

std::optional<std::uint64_t> SqliteStorage::Count() {
  if (!ok_) return std::nullopt;
  ReaderLease lease(*this);
  Connection* connection = lease.get();
  if (!connection) return std::nullopt;
  sqlite3_stmt* count = nullptr;
  std::optional<std::uint64_t> result;
  if (sqlite3_prepare_v2(connection->db, kCount, -1, &count, nullptr) == SQLITE_OK &&
      sqlite3_step(count) == SQLITE_ROW) {
    result = static_cast<std::uint64_t>(sqlite3_column_int64(count, 0));
  } else {
    Log("cannot count the saves: " + connection->Error());
  }
  sqlite3_finalize(count);
  return result;
}

int SqliteStorage::OnCommit(void* self, sqlite3*, const char*, int walPages) {
  if (walPages >= kCheckpointPages) {
    auto& storage = *static_cast<SqliteStorage*>(self);
    {
      std::lock_guard lock(storage.checkpointMutex_);
      storage.checkpointDue_ = true;
    }
    storage.checkpointWanted_.notify_one();
  }
  return SQLITE_OK;
}

void SqliteStorage::CheckpointLoop() {
  while (true) {
    {
      std::unique_lock lock(checkpointMutex_);
      checkpointWanted_.wait(lock, [this] { return checkpointDue_ || checkpointStopping_; });
      if (checkpointStopping_) return;
      checkpointDue_ = false;
    }
    // The long pass runs beside the writer: it copies what the WAL held when
    // it began. The short pass, with the writer held off, copies what was
    // added meanwhile, so the whole WAL is in the file and the next commit
    // starts it over from the beginning instead of letting it grow.
    int rc = sqlite3_wal_checkpoint_v2(checkpointer_->db, nullptr, SQLITE_CHECKPOINT_PASSIVE,
                                       nullptr, nullptr);
    if (rc == SQLITE_OK) {
      std::lock_guard writeLock(writeMutex_);
      rc = sqlite3_wal_checkpoint_v2(checkpointer_->db, nullptr, SQLITE_CHECKPOINT_PASSIVE,
                                     nullptr, nullptr);
    }
    if (rc != SQLITE_OK && rc != SQLITE_BUSY) Log("checkpoint failed: " + checkpointer_->Error());
  }
}

}  // namespace mc::server
