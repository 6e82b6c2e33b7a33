// store_test_support.h - the stores the save-server tests run against: in
// memory, a SQLite file, and PostgreSQL on a throw-away cluster.
//
// Under ctest one cluster serves every test (a fixture starts it before and
// stops it after them, see CMakeLists.txt); a test binary run by hand starts
// its own and stops it at exit. Each test gets a schema of its own on it, so
// tests running in parallel never see each other's names.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "server/server_log.h"
#include "server/storage.h"
#include "server_test_support.h"

namespace mc::server::testing {

// MC_REQUIRE_POSTGRES is set (CI): a missing cluster fails the tests that
// need it instead of skipping them.
bool PostgresRequired();

// The shared cluster's URL, or empty with `reason` saying why there is none.
std::string SharedClusterUrl(std::string& reason);

// Runs `sql` on `url`; the first column of the first row, "(none)" without
// a row, "(error) ..." on failure.
std::string QueryText(const std::string& url, const std::string& sql);

// A schema of its own on the shared cluster, dropped with this object; url()
// opens every connection in it.
class ScratchSchema {
 public:
  ScratchSchema();
  ~ScratchSchema();
  ScratchSchema(const ScratchSchema&) = delete;
  ScratchSchema& operator=(const ScratchSchema&) = delete;
  const std::string& url() const { return url_; }
  const std::string& reason() const { return reason_; }  // empty when usable

 private:
  std::string baseUrl_;
  std::string schema_;
  std::string url_;
  std::string reason_;
};

// A cluster of one test's own, for taking the database down under load.
class OwnCluster {
 public:
  OwnCluster();  // starts it; reason() says why not
  ~OwnCluster();
  OwnCluster(const OwnCluster&) = delete;
  OwnCluster& operator=(const OwnCluster&) = delete;
  const std::string& url() const { return url_; }
  const std::string& reason() const { return reason_; }
  bool Down();  // stops the database, keeping its data and port
  bool Up();    // starts it again

 private:
  TempDir state_;
  std::string url_;
  std::string reason_;
};

// Runs tools/pg_scratch.sh COMMAND STATE [extra]; its exit code.
int RunScratchScript(const std::string& command, const std::string& state,
                     const std::string& extra = "");

enum class StoreKind { Memory, Sqlite, Postgres };
std::string StoreKindName(StoreKind kind);
inline void PrintTo(StoreKind kind, std::ostream* out) { *out << StoreKindName(kind); }

// One store of a kind for one test: a file in `dir`, or a scratch schema.
struct TestStore {
  TestStore(StoreKind kind, const TempDir& dir, LogSink log = {});
  std::string skipReason;  // not empty: no such store on this machine
  std::string db;          // what mergecase-server's --db takes for it
  std::unique_ptr<ScratchSchema> schema;
  std::unique_ptr<Storage> storage;
};

}  // namespace mc::server::testing

// Skips (or, when PostgreSQL is required, fails) the current test when a
// PostgreSQL store is not available, saying why.
#define MC_SKIP_WITHOUT_STORE(reason)                                                        \
  do {                                                                                       \
    if (!(reason).empty()) {                                                                 \
      if (::mc::server::testing::PostgresRequired()) {                                       \
        GTEST_FAIL() << "PostgreSQL is required (MC_REQUIRE_POSTGRES is set): " << (reason); \
      }                                                                                      \
      GTEST_SKIP() << "PostgreSQL tests skipped: " << (reason);                              \
    }                                                                                        \
  } while (0)
