// Tests of the PostgreSQL store: the table it keeps, failures, the pool,
// reconnecting, and several stores (as several servers) on one database.
#include "server/postgres_storage.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "server_test_support.h"
#include "store_test_support.h"

namespace mc::server {
namespace {

using testing::LogRecorder;
using testing::QueryText;
using testing::ScratchSchema;

class PostgresStorageTest : public ::testing::Test {
 protected:
  void SetUp() override { MC_SKIP_WITHOUT_STORE(schema_.reason()); }

  std::unique_ptr<PostgresStorage> Open(PostgresOptions options = {},
                                        const std::string& extra = "") {
    options.log = log_.Sink();
    auto storage = std::make_unique<PostgresStorage>(schema_.url() + extra, options);
    EXPECT_TRUE(storage->ok()) << log_.Joined();
    return storage;
  }
  std::string Sql(const std::string& sql) { return QueryText(schema_.url(), sql); }

  ScratchSchema schema_;
  LogRecorder log_;
};

TEST_F(PostgresStorageTest, OneTableOfBytesUnderAPrimaryKey) {
  auto storage = Open();
  ASSERT_TRUE(storage->Put("dev", std::string("a\0b", 3)));
  ASSERT_TRUE(storage->Put("\x80\xFF", ""));
  std::int64_t now = std::time(nullptr);
  EXPECT_EQ(Sql("SELECT string_agg(column_name || ':' || data_type, ',' ORDER BY ordinal_position)"
                " FROM information_schema.columns"
                " WHERE table_name = 'saves' AND table_schema = current_schema()"),
            "name:bytea,data:bytea,updated:bigint");
  EXPECT_EQ(
      Sql("SELECT count(*) FROM information_schema.table_constraints WHERE table_name = 'saves'"
          " AND constraint_type = 'PRIMARY KEY' AND table_schema = current_schema()"),
      "1");
  EXPECT_EQ(Sql("SELECT length(data) FROM saves WHERE name = 'dev'::bytea"), "3");
  EXPECT_EQ(Sql("SELECT length(data) FROM saves WHERE name = '\\x80ff'::bytea"), "0");
  std::int64_t updated = std::stoll(Sql("SELECT updated FROM saves WHERE name = 'dev'::bytea"));
  EXPECT_LE(std::abs(updated - now), 5);
  Lookup empty = storage->Find("\x80\xFF");
  EXPECT_EQ(empty.status, LookupStatus::Found);
  EXPECT_EQ(empty.data, "");
  EXPECT_EQ(storage->Find("other").status, LookupStatus::Missing);
}

TEST_F(PostgresStorageTest, HostileNamesAreStoredAsDataNotRunAsSql) {
  auto storage = Open();
  const std::string names[] = {"'; DROP TABLE saves;--", "x' OR '1'='1", "$1", "\\x00", "%"};
  for (const auto& name : names) ASSERT_TRUE(storage->Put(name, "v:" + name));
  for (const auto& name : names) EXPECT_EQ(storage->Get(name), "v:" + name);
  EXPECT_EQ(Sql("SELECT count(*) FROM saves"), "5");
  EXPECT_EQ(storage->Count(), 5u);
}

TEST(PostgresStorageStartTest, AnUnreachableOrMalformedDatabaseFailsAndNeverLogsThePassword) {
  const std::string urls[] = {
      "postgresql://mc:TopSecret1@127.0.0.1:1/postgres",
      "postgresql://mc:TopSecret1%zz@127.0.0.1:1/postgres",
      "postgresql://mc@127.0.0.1:1/postgres?password=TopSecret1&nonsense=1",
  };
  for (const auto& url : urls) {
    LogRecorder log;
    PostgresOptions options;
    options.log = log.Sink();
    PostgresStorage storage(url, options);
    EXPECT_FALSE(storage.ok()) << url;
    EXPECT_FALSE(storage.Put("dev", "x"));
    EXPECT_EQ(storage.Find("dev").status, LookupStatus::Failed);
    EXPECT_TRUE(log.Contains("storage: cannot use the database postgresql://mc")) << log.Joined();
    EXPECT_EQ(log.Joined().find("TopSecret1"), std::string::npos) << log.Joined();
    EXPECT_EQ(storage.Describe().find("TopSecret1"), std::string::npos);
  }
}

TEST_F(PostgresStorageTest, AWrongPasswordIsRefusedAndNotLogged) {
  std::string url = schema_.url();
  std::size_t colon = url.find(':', std::string("postgresql://").size());
  std::size_t at = url.find('@');
  ASSERT_LT(colon, at);
  url.replace(colon + 1, at - colon - 1, "WrongPass99");
  PostgresOptions options;
  options.log = log_.Sink();
  PostgresStorage storage(url, options);
  EXPECT_FALSE(storage.ok());
  EXPECT_TRUE(log_.Contains("password authentication failed")) << log_.Joined();
  EXPECT_EQ(log_.Joined().find("WrongPass99"), std::string::npos) << log_.Joined();
}

TEST_F(PostgresStorageTest, ThePoolNeverHoldsMoreConnectionsThanItsBound) {
  PostgresOptions options;
  options.connections = 3;
  const std::string tag =
      "mc_pool_" + std::to_string(::getpid()) + "_" + std::to_string(std::rand() % 100000);
  auto storage = Open(options, "&application_name=" + tag);
  std::atomic<bool> done{false};
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 12; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 40; ++i) {
        std::string name = "dev" + std::to_string(t % 4);
        std::string value(2000 + i, static_cast<char>('a' + t));
        if (!storage->Put(name, value) || !storage->Get(name)) ++failures;
      }
    });
  }
  int most = 0;
  std::thread watcher([&] {
    while (!done.load()) {
      std::string held =
          QueryText(schema_.url(),
                    "SELECT count(*) FROM pg_stat_activity WHERE application_name = '" + tag + "'");
      if (held.rfind("(error)", 0) != 0) most = std::max(most, std::stoi(held));
    }
  });
  for (auto& thread : threads) thread.join();
  done.store(true);
  watcher.join();
  EXPECT_EQ(failures.load(), 0) << log_.Joined();
  EXPECT_LE(storage->OpenConnections(), 3u);
  EXPECT_GE(most, 1);
  EXPECT_LE(most, 3) << "connections the database saw from the pool";
}

TEST_F(PostgresStorageTest, ConnectionsTheDatabaseDropsAreReplacedWithoutAFailedCall) {
  const std::string tag =
      "mc_drop_" + std::to_string(::getpid()) + "_" + std::to_string(std::rand() % 100000);
  PostgresOptions options;
  options.connections = 4;
  auto storage = Open(options, "&application_name=" + tag);
  for (int round = 0; round < 3; ++round) {
    std::vector<std::thread> warm;
    for (int t = 0; t < 4; ++t)
      warm.emplace_back([&] { storage->Put("dev", "v" + std::to_string(round)); });
    for (auto& thread : warm) thread.join();
    std::string ended =
        QueryText(schema_.url(),
                  "SELECT count(pg_terminate_backend(pid, 5000)) FROM pg_stat_activity"
                  " WHERE application_name = '" +
                      tag + "'");
    EXPECT_NE(ended, "0") << ended;
    // Every pooled connection is dead now: reads and writes still succeed.
    EXPECT_EQ(storage->Get("dev"), "v" + std::to_string(round)) << log_.Joined();
    EXPECT_TRUE(storage->Put("dev", "after" + std::to_string(round))) << log_.Joined();
    EXPECT_EQ(storage->Get("dev"), "after" + std::to_string(round));
  }
}

TEST_F(PostgresStorageTest, AStatementStuckBehindALockFailsInTimeAndNeverCommitsLater) {
  PostgresOptions options;
  options.statementTimeoutMs = 300;
  auto storage = Open(options);
  ASSERT_TRUE(storage->Put("dev", "old"));
  // Another client holds the row.
  PGconn* holder = PQconnectdb(schema_.url().c_str());
  ASSERT_EQ(PQstatus(holder), CONNECTION_OK);
  PQclear(PQexec(holder, "BEGIN"));
  PGresult* locked = PQexec(holder, "SELECT 1 FROM saves WHERE name = 'dev'::bytea FOR UPDATE");
  ASSERT_EQ(PQresultStatus(locked), PGRES_TUPLES_OK);
  PQclear(locked);
  EXPECT_FALSE(storage->Put("dev", "new"));
  EXPECT_TRUE(log_.Contains("statement timeout")) << log_.Joined();
  PQclear(PQexec(holder, "ROLLBACK"));
  PQfinish(holder);
  // The refused upload did not land once the lock was gone.
  EXPECT_EQ(Sql("SELECT convert_from(data, 'UTF8') FROM saves WHERE name = 'dev'::bytea"), "old");
  EXPECT_TRUE(storage->Put("dev", "newer"));
  EXPECT_EQ(storage->Get("dev"), "newer");
}

TEST_F(PostgresStorageTest, TwoStoresOnOneDatabaseAgreeAndConcurrentUploadsEndWhole) {
  auto first = Open();
  auto second = Open();
  ASSERT_TRUE(first->Put("dev", "one"));
  EXPECT_EQ(second->Get("dev"), "one");
  ASSERT_TRUE(second->Put("dev", "two"));
  EXPECT_EQ(first->Get("dev"), "two");

  // Writers on both stores race on one name with whole values of a letter
  // each; readers never see a mix, and the end is one writer's last value.
  PostgresStorage* stores[] = {first.get(), second.get()};
  std::atomic<int> failures{0}, torn{0};
  std::set<std::string> lastValues;
  std::mutex lastMutex;
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      std::string value;
      for (int i = 0; i < 30; ++i) {
        value.assign(20000 + i, static_cast<char>('a' + t * 4 + i % 4));
        if (!stores[t % 2]->Put("race", value)) ++failures;
      }
      std::lock_guard lock(lastMutex);
      lastValues.insert(value);
    });
    threads.emplace_back([&, t] {
      for (int i = 0; i < 60; ++i) {
        auto value = stores[t % 2]->Get("race");
        if (value && value->find_first_not_of(value->front()) != std::string::npos) ++torn;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0) << log_.Joined();
  EXPECT_EQ(torn.load(), 0);
  auto end = first->Get("race");
  ASSERT_TRUE(end);
  EXPECT_EQ(second->Get("race"), end);
  EXPECT_TRUE(lastValues.count(*end)) << "the stored copy is not any writer's last upload";
}

}  // namespace
}  // namespace mc::server
