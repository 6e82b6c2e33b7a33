// sqlite_storage.h - the save server's embedded database: one SQLite file in
// WAL mode holding one row per name.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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
  explicit SqliteStorage(const std::string& path, SqliteSync sync = SqliteSync::Normal,
                         LogSink log = {});
  ~SqliteStorage() override;
  SqliteStorage(const SqliteStorage&) = delete;
  SqliteStorage& operator=(const SqliteStorage&) = delete;

  // False when the file could not be opened or set up; every call then fails.
  bool ok() const override;
  std::string Describe() const override;

  std::optional<std::string> Get(const std::string& name) override;
  // Returns once the record is committed (or the commit failed).
  bool Put(const std::string& name, const std::string& data) override;
  Lookup Find(const std::string& name) override;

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
};

}  // namespace mc::server
