// storage_factory.h - opens the store a "--db" value names: a PostgreSQL
// connection URL, or else the path of a SQLite file.
#pragma once

#include <memory>
#include <string>

#include "server/server_log.h"
#include "server/sqlite_storage.h"
#include "server/storage.h"

namespace mc::server {

struct StorageSettings {
  SqliteSync sync = SqliteSync::Normal;  // SQLite only
  std::size_t connections = 8;           // PostgreSQL only: the pool's bound
  std::size_t vacuumEvery = 2000;        // PostgreSQL only: uploads between VACUUMs
  std::size_t cacheBytes = 256 << 20;    // copies kept in memory
  int commitGroups = 0;                  // PostgreSQL only: group transactions in flight; 0: default
  LogSink log;                           // empty: standard error
};

// Never null; check ok() before use (the store has logged why not).
std::unique_ptr<Storage> OpenStorage(const std::string& db, const StorageSettings& settings);

}  // namespace mc::server
