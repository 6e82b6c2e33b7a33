// storage_factory.cpp - a "--db" value to its store.
#include "server/storage_factory.h"

#include "server/database_url.h"
#include "server/postgres_storage.h"

namespace mc::server {

// Picks the store by the form of `db`: what IsPostgresUrl accepts gets the pool, vacuum and group
// settings, while anything else is taken as a SQLite path and uses only sync, log and cacheBytes.
std::unique_ptr<Storage> OpenStorage(const std::string& db, const StorageSettings& settings) {
  if (IsPostgresUrl(db)) {
    PostgresOptions options;
    options.connections = settings.connections;
    options.vacuumEvery = settings.vacuumEvery;
    options.cacheBytes = settings.cacheBytes;
    // Zero or a negative value keeps the default in PostgresOptions.
    if (settings.commitGroups > 0) options.committers = settings.commitGroups;
    options.log = settings.log;
    return std::make_unique<PostgresStorage>(db, options);
  }
  return std::make_unique<SqliteStorage>(db, settings.sync, settings.log, settings.cacheBytes);
}

}  // namespace mc::server
