// sqlite_storage.h - the save server's embedded database: one SQLite file in
// WAL mode holding one row per name.
//
// Hot copies may be kept in memory. A download of a kept copy first asks the
// database whether anything was committed since the copies were last known
// current (PRAGMA data_version: no read of the table, no copy of the row);
// what this process committed itself it knows, so only a commit by another
// process (or another connection) drops the kept copies.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/copy_cache.h"
#include "server/server_log.h"
#include "server/storage.h"

struct sqlite3;

namespace mc::server {

// How hard a commit waits for the disk.
//  Normal: the commit is in the WAL file (the kernel holds it) when Put
//          returns; survives a killed server, may lose the last commits on a
//          power cut (never corrupts).
//  Full:   additionally fsyncs the WAL on every commit; survives a power cut
//          too, at the price of one fsync per batch of uploads.
enum class SqliteSync { Normal, Full };

class SqliteStorage : public Storage {
 public:
  // `cacheBytes`: memory for copies kept hot (0: every download reads the file).
  explicit SqliteStorage(const std::string& path, SqliteSync sync = SqliteSync::Normal,
                         LogSink log = {}, std::size_t cacheBytes = 0);
  ~SqliteStorage() override;
  SqliteStorage(const SqliteStorage&) = delete;
  SqliteStorage& operator=(const SqliteStorage&) = delete;

  // False when the file could not be opened or set up; every call then fails.
  bool ok() const override;
  std::string Describe() const override;

  std::optional<std::string> Get(const std::string& name) override;
  // Returns once the record is committed (or the commit failed).
  bool Put(const std::string& name, const std::string& data) override;
  // Find reads the file; FindAsync answers a kept copy when the file says
  // nothing changed since (on the calling thread, before it returns).
  Lookup Find(const std::string& name) override;
  void FindAsync(const std::string& name, std::int64_t arrivedNs, FindDone done) override;

  std::optional<std::vector<StoredRecord>> ReadPage(const std::optional<std::string>& after,
                                                    std::size_t limit) override;
  bool WriteRecords(const std::vector<StoredRecord>& records) override;
  std::optional<std::uint64_t> Count() override;

 private:
  struct Connection;
  struct PendingPut;
  class ReaderLease;

  std::unique_ptr<Connection> Open(bool writer);
  std::unique_ptr<Connection> AcquireReader();
  void ReleaseReader(std::unique_ptr<Connection> connection);
  bool Upsert(const std::string& name, const std::string& data, std::int64_t updated);
  void WriteBatch(const std::vector<PendingPut*>& batch);
  void WriterLoop();
  static int OnCommit(void* self, sqlite3* db, const char* name, int walPages);
  void CheckpointLoop();
  bool KeptCopiesCurrent(std::int64_t arrivedNs, std::uint64_t& stamp);
  bool NoOtherWriterSince();
  void Log(const std::string& line) const;

  std::string path_;
  SqliteSync sync_;
  LogSink log_;
  bool ok_ = false;

  // Uploads queue here in arrival order and one writer thread commits them,
  // several to a transaction when they arrive together. First come is first
  // served (a plain mutex lets a busy thread starve others for hundreds of
  // milliseconds), and a burst costs one commit instead of one each.
  std::mutex queueMutex_;
  std::condition_variable queueReady_;
  std::deque<PendingPut*> queue_;
  bool writerStopping_ = false;
  std::thread writerThread_;

  // Held while the writer connection is in use: by the writer thread for a
  // batch, by the checkpointer for its short final pass.
  std::mutex writeMutex_;
  std::unique_ptr<Connection> writer_;

  // Copies the WAL back into the database file on a thread of its own, so no
  // upload waits for that copy and its fsyncs (SQLite would otherwise run it
  // inside whichever commit crosses the threshold).
  std::unique_ptr<Connection> checkpointer_;
  std::thread checkpointThread_;
  std::mutex checkpointMutex_;
  std::condition_variable checkpointWanted_;
  bool checkpointDue_ = false;
  bool checkpointStopping_ = false;

  // Readers run in parallel under WAL, each on a connection of its own taken
  // from this pool (it grows to the number of concurrent callers).
  std::mutex readersMutex_;
  std::vector<std::unique_ptr<Connection>> idleReaders_;

  // Copies kept in memory, and what tells whether they are current: a
  // connection of its own that only ever asks for the data version (which
  // moves with every commit of any other connection, this process's writer
  // too), the version at which the kept copies were last known current, and
  // the writer's own data version (which moves only with the commits of
  // other connections than the writer: other processes).
  std::unique_ptr<CopyCache> cache_;
  std::unique_ptr<Connection> versioner_;
  std::mutex versionMutex_;
  std::int64_t keptVersion_ = 0;   // under versionMutex_
  // When the last check that found the kept copies current began (under
  // versionMutex_): it serves the downloads that had arrived before then.
  std::int64_t lastCurrentCheckNs_ = 0;
  std::int64_t writerVersion_ = 0;  // under writeMutex_
  std::atomic<std::uint64_t> hits_{0}, misses_{0};
};

}  // namespace mc::server
