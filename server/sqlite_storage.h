// sqlite_storage.h - the save server's embedded database: one SQLite file in
// WAL mode holding one row per name.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/server_log.h"
#include "server/storage.h"

namespace mc::server {

// How hard a commit waits for the disk.
//  Normal: the commit is in the WAL file (the kernel holds it) when Put
//          returns; survives a killed server, may lose the last commits on a
//          power cut (never corrupts).
//  Full:   additionally fsyncs the WAL on every commit; survives a power cut
//          too, at the price of one fsync per upload.
enum class SqliteSync { Normal, Full };

class SqliteStorage : public Storage {
 public:
  explicit SqliteStorage(const std::string& path, SqliteSync sync = SqliteSync::Normal,
                         LogSink log = {});
  ~SqliteStorage() override;
  SqliteStorage(const SqliteStorage&) = delete;
  SqliteStorage& operator=(const SqliteStorage&) = delete;

  // False when the file could not be opened or set up; every call then fails.
  bool ok() const;

  std::optional<std::string> Get(const std::string& name) override;
  bool Put(const std::string& name, const std::string& data) override;
  Lookup Find(const std::string& name) override;

 private:
  struct Connection;
  class ReaderLease;

  std::unique_ptr<Connection> Open(bool writer);
  std::unique_ptr<Connection> AcquireReader();
  void ReleaseReader(std::unique_ptr<Connection> connection);
  void Log(const std::string& line) const;

  std::string path_;
  SqliteSync sync_;
  LogSink log_;
  bool ok_ = false;

  // SQLite lets one writer in at a time anyway; queueing writers on our own
  // mutex keeps them off SQLite's sleeping busy handler, which would add
  // milliseconds to the reply of every upload that meets another one.
  std::mutex writeMutex_;
  std::unique_ptr<Connection> writer_;

  // Readers run in parallel under WAL, each on a connection of its own taken
  // from this pool (it grows to the number of concurrent callers).
  std::mutex readersMutex_;
  std::vector<std::unique_ptr<Connection>> idleReaders_;
};

}  // namespace mc::server
