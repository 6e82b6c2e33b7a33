// Tests of the SQLite storage: the file it keeps, failures, concurrency.
#include "server/sqlite_storage.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "server_test_support.h"

namespace mc::server {
namespace {

using testing::LogRecorder;
using testing::TempDir;

// Reads the file with SQLite directly, the way an operator's tool would.
class RawDatabase {
 public:
  // sqlite3_open normally hands back a handle even when it fails, so the destructor has one to
  // close either way.
  explicit RawDatabase(const std::string& path) { sqlite3_open(path.c_str(), &db_); }
  ~RawDatabase() { sqlite3_close(db_); }
  // Gives the first column of the first row as text. "(error)" means the SQL did not prepare;
  // "(none)" stands for no row, a NULL column or a failed step alike.
  std::string Text(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    std::string result = "(error)";
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
      result = "(none)";
      if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0)) {
        // Copied before the finalize below, which frees SQLite's buffer. The copy stops at the
        // first zero byte.
        result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      }
    }
    // Also reached after a failed prepare, where finalizing a null statement does nothing. A
    // statement left open would keep sqlite3_close from closing the database.
    sqlite3_finalize(statement);
    return result;
  }

 private:
  sqlite3* db_ = nullptr;
};

TEST(SqliteStorageTest, RecordsSurviveReopeningTheFile) {
  TempDir dir;
  {
    // The inner block destroys this storage before the next one opens, so the record read later
    // has to come from the file.
    SqliteStorage storage(dir.File("saves.db"));
    ASSERT_TRUE(storage.ok());
    ASSERT_TRUE(storage.Put("dev", "2.0\nLvl=!3\n"));
  }
  SqliteStorage reopened(dir.File("saves.db"));
  ASSERT_TRUE(reopened.ok());
  EXPECT_EQ(reopened.Get("dev"), "2.0\nLvl=!3\n");
}

TEST(SqliteStorageTest, TheFileIsInWalModeWithOneTableOfBlobs) {
  TempDir dir;
  SqliteStorage storage(dir.File("saves.db"));
  // The explicit length keeps the zero byte; built from the bare literal, the string would be just
  // "a".
  ASSERT_TRUE(storage.Put("dev", std::string("a\0b", 3)));
  std::int64_t now = std::time(nullptr);
  RawDatabase raw(dir.File("saves.db"));
  EXPECT_EQ(raw.Text("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(raw.Text("SELECT group_concat(name || ':' || type, ',') FROM pragma_table_info('saves')"),
            "name:TEXT,data:BLOB,updated:INTEGER");
  // length() counts a blob's bytes but stops at the first zero byte of a text, so data stored as
  // text would give "text:1".
  EXPECT_EQ(raw.Text("SELECT typeof(data) || ':' || length(data) FROM saves WHERE name = 'dev'"),
            "blob:3");
  std::int64_t updated = std::stoll(raw.Text("SELECT updated FROM saves WHERE name = 'dev'"));
  // `now` is read after the Put, so the clock may have moved on between the two; a few seconds'
  // difference is accepted.
  EXPECT_LE(std::abs(updated - now), 5);
}

TEST(SqliteStorageTest, HostileNamesAreStoredAsDataNotRunAsSql) {
  TempDir dir;
  SqliteStorage storage(dir.File("saves.db"));
  const std::string names[] = {"'; DROP TABLE saves;--", "x' OR '1'='1", "\"); DELETE FROM saves; --",
                               "?1", "%"};
  // All names are stored before the first is read back, so a name that ran as SQL and removed rows
  // would show up in the second loop.
  for (const auto& name : names) ASSERT_TRUE(storage.Put(name, "v:" + name));
  for (const auto& name : names) EXPECT_EQ(storage.Get(name), "v:" + name);
  EXPECT_EQ(storage.Get("anything"), std::nullopt);
  RawDatabase raw(dir.File("saves.db"));
  EXPECT_EQ(raw.Text("SELECT count(*) FROM saves"), "5");
}

TEST(SqliteStorageTest, EmptyDataIsFoundNotMissing) {
  TempDir dir;
  SqliteStorage storage(dir.File("saves.db"));
  ASSERT_TRUE(storage.Put("dev", ""));
  Lookup lookup = storage.Find("dev");
  EXPECT_EQ(lookup.status, LookupStatus::Found);
  EXPECT_EQ(lookup.data, "");
  EXPECT_EQ(storage.Find("other").status, LookupStatus::Missing);
}

TEST(SqliteStorageTest, AnUnusablePathFailsEveryCallAndSaysSo) {
  TempDir dir;
  LogRecorder log;
  // SQLite creates a missing file but not missing folders, so this open fails.
  SqliteStorage storage(dir.File("no/such/folder/saves.db"), SqliteSync::Normal, log.Sink());
  EXPECT_FALSE(storage.ok());
  EXPECT_FALSE(storage.Put("dev", "x"));
  // Get answers a failure just as it answers a missing name; Find's status tells the two apart.
  EXPECT_EQ(storage.Get("dev"), std::nullopt);
  EXPECT_EQ(storage.Find("dev").status, LookupStatus::Failed);
  EXPECT_TRUE(log.Contains("no/such/folder/saves.db")) << log.Joined();
}

TEST(SqliteStorageTest, FullSyncKeepsRecordsToo) {
  TempDir dir;
  {
    SqliteStorage storage(dir.File("saves.db"), SqliteSync::Full);
    ASSERT_TRUE(storage.ok());
    ASSERT_TRUE(storage.Put("dev", "full"));
  }
  EXPECT_EQ(SqliteStorage(dir.File("saves.db")).Get("dev"), "full");
}

TEST(SqliteStorageTest, TwoStoragesOnOneFileSeeEachOthersCommits) {
  TempDir dir;
  SqliteStorage first(dir.File("saves.db"));
  // Opened before the first write, so what it reads below was committed while it was already open.
  SqliteStorage second(dir.File("saves.db"));
  ASSERT_TRUE(first.Put("dev", "one"));
  EXPECT_EQ(second.Get("dev"), "one");
  ASSERT_TRUE(second.Put("dev", "two"));
  EXPECT_EQ(first.Get("dev"), "two");
}

// A download through FindAsync, which may answer from the copies kept.
std::string Download(SqliteStorage& storage, const std::string& name) {
  // Stays "(failed)" for a failed lookup and also when no answer came before the return. The
  // callback writes this local by reference, so the helper relies on FindAsync answering before it
  // returns.
  std::string found = "(failed)";
  storage.FindAsync(name, 0, [&](Lookup lookup) {
    if (lookup.status == LookupStatus::Found) found = lookup.Data();
    if (lookup.status == LookupStatus::Missing) found = "(missing)";
  });
  return found;
}

TEST(SqliteStorageTest, KeptCopiesFollowEveryCommitAndOnlyAnotherWritersDropThemAll) {
  TempDir dir;
  // Declared outside the block so that it outlives the storage that logs into it and can be
  // checked afterwards.
  LogRecorder log;
  {
    SqliteStorage storage(dir.File("saves.db"), SqliteSync::Normal, log.Sink(), 1 << 20);
    SqliteStorage other(dir.File("saves.db"));  // as another server process would
    RawDatabase tool(dir.File("saves.db"));     // as an operator's tool would
    ASSERT_TRUE(storage.Put("a", "a1"));
    ASSERT_TRUE(storage.Put("b", "b1"));
    // Its uploads are kept as they commit.
    EXPECT_EQ(Download(storage, "a"), "a1");
    EXPECT_EQ(Download(storage, "b"), "b1");
    EXPECT_EQ(Download(storage, "a"), "a1");
    EXPECT_EQ(Download(storage, "b"), "b1");
    // Its own upload replaces its copy and leaves the others kept.
    ASSERT_TRUE(storage.Put("a", "a2"));
    EXPECT_EQ(Download(storage, "a"), "a2");
    EXPECT_EQ(Download(storage, "b"), "b1");
    // Another writer's commit: which names it changed is not known, so
    // both are read again.
    ASSERT_TRUE(other.Put("b", "b2"));
    EXPECT_EQ(Download(storage, "a"), "a2");
    EXPECT_EQ(Download(storage, "b"), "b2");
    EXPECT_EQ(Download(storage, "b"), "b2");
    // The single step in Text runs the whole UPDATE; its "(none)" is ignored, as the next download
    // shows the effect. The cast keeps the value a blob, since a plain literal would be stored as
    // text.
    tool.Text("UPDATE saves SET data = CAST('a3' AS BLOB) WHERE name = 'a'");
    EXPECT_EQ(Download(storage, "a"), "a3");
    EXPECT_EQ(Download(storage, "missing"), "(missing)");
  }
  // From memory: the six downloads before the other writer's commit, and the second "b2". From the
  // file: "a2" and "b2" after that commit, "a3" after the tool's update, and the missing name.
  EXPECT_TRUE(log.Contains("downloads: 7 from memory, 4 from the file")) << log.Joined();
}

TEST(SqliteStorageTest, ReadersBesideWritersOnlyEverSeeWholeRecords) {
  TempDir dir;
  SqliteStorage storage(dir.File("saves.db"));
  constexpr int kNames = 4;
  // Every name exists before the threads start, so a reader that finds nothing counts as a
  // failure.
  for (int n = 0; n < kNames; ++n) ASSERT_TRUE(storage.Put("dev" + std::to_string(n), "a"));
  std::atomic<int> torn{0};
  std::atomic<int> failed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // `t` is captured by value because the loop changes it while the thread runs.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 100; ++i) {
        // Each record is one letter repeated; a mix of letters is a torn read.
        std::string value(1000 + i, static_cast<char>('a' + (i + t) % 26));
        // With i = 5 and t = 3 this writes 1005 times 'i' to dev0. At equal i the four writers use
        // four different names; they meet on one name as they drift apart.
        if (!storage.Put("dev" + std::to_string((i + t) % kNames), value)) ++failed;
      }
    });
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        auto value = storage.Get("dev" + std::to_string((i + t) % kNames));
        if (!value || value->empty()) {
          ++failed;
        } else if (value->find_first_not_of(value->front()) != std::string::npos) {
          ++torn;
        }
      }
    });
  }
  // Joining comes before the counters are read and before the storage goes away; destroying a
  // thread still joinable would end the program.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failed.load(), 0);
  EXPECT_EQ(torn.load(), 0);
}

}  // namespace
}  // namespace mc::server
