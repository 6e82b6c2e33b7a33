// store_test_support.cpp - scratch clusters, schemas and stores for the tests.
#include "store_test_support.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "server/memory_storage.h"
#include "server/postgres_storage.h"
#include "server/sqlite_storage.h"

// Gives the storage tests their databases: a shell script starts and stops PostgreSQL clusters,
// and a store of the wanted kind is built on top. The script answers through its exit code and
// through the files "url" and "reason" in a state folder. SharedClusterUrl finds or starts the
// common cluster, ScratchSchema makes a schema on it and derives a URL confined to that schema,
// and OwnCluster starts a separate one. An empty URL means there is no usable database; the reason
// then travels up to TestStore::skipReason, which must be checked before storage is used.
extern char** environ;

namespace mc::server::testing {

namespace {

// A missing or empty file gives an empty string, which the callers take as "no URL" or "no reason
// given".
std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// The cluster a test binary started for itself, when ctest did not start one.
struct ProcessCluster {
  ProcessCluster() {
    if (RunScratchScript("start", state.path(), "--no-fsync") == 0) {
      url = FirstLine(state.File("url"));
    }
    if (url.empty()) reason = FirstLine(state.File("reason"));
    if (url.empty() && reason.empty()) reason = "tools/pg_scratch.sh could not start a cluster";
  }
  ~ProcessCluster() {
    // The members are destroyed after this body, so the state folder still exists while the script
    // stops the cluster.
    if (!url.empty()) RunScratchScript("stop", state.path());
  }
  TempDir state;
  std::string url;
  std::string reason;
};

}  // namespace

bool PostgresRequired() {
  const char* required = std::getenv("MC_REQUIRE_POSTGRES");
  // Unset, empty and "0" mean not required; any other value, even "no", means required.
  return required && *required && std::string_view(required) != "0";
}

int RunScratchScript(const std::string& command, const std::string& state,
                     const std::string& extra) {
  std::vector<std::string> args{"bash", MC_PG_SCRATCH, command, state};
  if (!extra.empty()) args.push_back(extra);
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only standard output is discarded. Standard error is inherited, so the script's complaints
  // still show up in the test output.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int rc = ::posix_spawnp(&pid, "bash", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A script killed by a signal gives -1, which callers comparing with 0 treat like any other
  // failure.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string SharedClusterUrl(std::string& reason) {
  // Once the variable names a folder, its answer is final: if that cluster failed to start, the
  // reason is reported and no second one is started.
  if (const char* state = std::getenv("MC_TEST_POSTGRES_STATE"); state && *state) {
    std::string url = FirstLine(std::string(state) + "/url");
    if (url.empty()) {
      reason = FirstLine(std::string(state) + "/reason");
      if (reason.empty()) reason = "no cluster was started in " + std::string(state);
    }
    return url;
  }
  // Started by the first call that gets here, shared by later calls in this process, and stopped
  // when statics are destroyed at exit.
  static ProcessCluster cluster;
  reason = cluster.reason;
  return cluster.url;
}

std::string QueryText(const std::string& url, const std::string& sql) {
  PGconn* conn = PQconnectdb(url.c_str());
  std::string text;
  if (PQstatus(conn) != CONNECTION_OK) {
    text = std::string("(error) ") + PQerrorMessage(conn);
  } else {
    // By default libpq prints notices to standard error, for example the list of objects a DROP
    // ... CASCADE takes along; the empty handler silences them.
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    PGresult* result = PQexec(conn, sql.c_str());
    ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_TUPLES_OK && PQntuples(result) > 0) {
      // The value is copied before PQclear frees it. A NULL comes out as an empty string, not as
      // "(none)".
      text = PQgetvalue(result, 0, 0);
    } else if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
      text = "(none)";
    } else {
      text = std::string("(error) ") + PQresultErrorMessage(result);
    }
    PQclear(result);
  }
  // A connection object must be released even when connecting failed, so both branches end here.
  PQfinish(conn);
  return text;
}

ScratchSchema::ScratchSchema() {
  baseUrl_ = SharedClusterUrl(reason_);
  if (baseUrl_.empty()) return;
  static std::atomic<int> counter{0};
  std::random_device random;
  // The pid separates test processes, the counter separates objects within one, and the random
  // part covers a pid that comes round again. A name like t_4242_0_17 needs no quoting in SQL and
  // no escaping in the URL.
  schema_ = "t_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + "_" +
            std::to_string(random() % 100000);
  std::string made = QueryText(baseUrl_, "CREATE SCHEMA " + schema_);
  // CREATE SCHEMA returns no rows, so "(none)" is the success answer and other text is the error.
  if (made != "(none)") {
    reason_ = "cannot make a schema on the test cluster: " + made;
    return;
  }
  // %3D is an encoded "=", so each session starts with -csearch_path=t_... and unqualified table
  // names land in this schema. A base URL that already has a query gets "&" instead of "?".
  url_ = baseUrl_ + (baseUrl_.find('?') == std::string::npos ? "?" : "&") +
         "options=-csearch_path%3D" + schema_;
}

ScratchSchema::~ScratchSchema() {
  // url_ is set only after the schema was made, so a failed constructor leaves nothing to drop.
  if (!url_.empty()) QueryText(baseUrl_, "DROP SCHEMA " + schema_ + " CASCADE");
}

OwnCluster::OwnCluster() {
  if (RunScratchScript("start", state_.path(), "--no-fsync") == 0)
    url_ = FirstLine(state_.File("url"));
  if (url_.empty()) reason_ = FirstLine(state_.File("reason"));
  // The fallback text keeps url_ and reason_ from both being empty, so a test that checks reason()
  // alone still learns of the failure.
  if (url_.empty() && reason_.empty()) reason_ = "tools/pg_scratch.sh could not start a cluster";
}

OwnCluster::~OwnCluster() {
  if (!url_.empty()) RunScratchScript("stop", state_.path());
}

bool OwnCluster::Down() { return RunScratchScript("down", state_.path()) == 0; }

bool OwnCluster::Up() { return RunScratchScript("up", state_.path()) == 0; }

std::string StoreKindName(StoreKind kind) {
  switch (kind) {
    case StoreKind::Memory:
      return "Memory";
    case StoreKind::Sqlite:
      return "Sqlite";
    case StoreKind::Postgres:
      return "Postgres";
  }
  // Reached only by a value cast from outside the enumeration.
  return "?";
}

TestStore::TestStore(StoreKind kind, const TempDir& dir, LogSink log) {
  switch (kind) {
    case StoreKind::Memory:
      storage = std::make_unique<MemoryStorage>();
      break;
    case StoreKind::Sqlite:
      db = dir.File("saves.db");
      storage = std::make_unique<SqliteStorage>(db, SqliteSync::Normal, std::move(log));
      break;
    case StoreKind::Postgres: {
      schema = std::make_unique<ScratchSchema>();
      if (!schema->reason().empty()) {
        skipReason = schema->reason();
        // Leaves storage null, with skipReason saying why.
        return;
      }
      db = schema->url();
      PostgresOptions options;
      options.connections = 8;
      options.log = std::move(log);
      // storage is declared after schema in TestStore and so is destroyed first: the store is gone
      // before the schema under it is dropped.
      storage = std::make_unique<PostgresStorage>(db, options);
      break;
    }
  }
}

}  // namespace mc::server::testing
