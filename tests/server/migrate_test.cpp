// Tests of copying the saves between stores: the checksum, and the
// mergecase-migrate program from SQLite to PostgreSQL and back.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "server/postgres_storage.h"
#include "server/sqlite_storage.h"
#include "server/store_copy.h"
#include "server_test_support.h"
#include "store_test_support.h"

namespace mc::server {
namespace {

using testing::ReadFile;
using testing::RunProgram;
using testing::ScratchSchema;
using testing::TempDir;

// Copies like a server's: device names (some not text at all), copies from
// empty to large, every byte value, times of their own.
std::vector<StoredRecord> SampleRecords(int count) {
  std::vector<StoredRecord> records;
  std::mt19937 random(7);
  for (int i = 0; i < count; ++i) {
    StoredRecord record;
    record.name =
        i % 7 == 0 ? std::string("\x80\xFE") + std::to_string(i) : "device-" + std::to_string(i);
    std::size_t size = i % 50 == 0 ? 0 : i % 97 == 0 ? 64 * 1024 : 100 + random() % 3000;
    for (std::size_t b = 0; b < size; ++b) record.data.push_back(static_cast<char>(random() % 256));
    record.updated = 1766457300 + i;
    records.push_back(std::move(record));
  }
  return records;
}

std::vector<StoredRecord> AllRecords(Storage& store) {
  std::vector<StoredRecord> all;
  std::optional<std::string> after;
  while (auto page = store.ReadPage(after, 100)) {
    all.insert(all.end(), page->begin(), page->end());
    if (page->size() < 100) break;
    after = page->back().name;
  }
  return all;
}

bool Same(const std::vector<StoredRecord>& a, const std::vector<StoredRecord>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
    return x.name == y.name && x.data == y.data && x.updated == y.updated;
  });
}

TEST(StoreSummaryTest, TheChecksumSeesEveryChangeButNoOrder) {
  TempDir dir;
  auto records = SampleRecords(300);
  SqliteStorage first(dir.File("a.db"));
  SqliteStorage second(dir.File("b.db"));
  ASSERT_TRUE(first.WriteRecords(records));
  std::reverse(records.begin(), records.end());
  for (std::size_t at = 0; at < records.size(); at += 50) {
    ASSERT_TRUE(second.WriteRecords(
        {records.begin() + at, records.begin() + std::min(at + 50, records.size())}));
  }
  auto a = Summarize(first, 64);
  auto b = Summarize(second, 7);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->records, 300u);
  EXPECT_TRUE(*a == *b) << a->ChecksumText() << " " << b->ChecksumText();

  // One byte of one copy, one time, a copy moved to another name: each shows.
  StoredRecord changed = records[10];
  changed.data[changed.data.size() / 2] ^= 1;
  StoredRecord older = records[20];
  older.updated -= 1;
  StoredRecord renamed = records[30];
  renamed.name += "x";
  for (const StoredRecord& edit : {changed, older}) {
    SqliteStorage copy(dir.File("c" + std::to_string(edit.updated) + ".db"));
    ASSERT_TRUE(copy.WriteRecords(records));
    ASSERT_TRUE(copy.WriteRecords({edit}));
    auto c = Summarize(copy);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->records, 300u);
    EXPECT_FALSE(*a == *c) << edit.name;
  }
  SqliteStorage moved(dir.File("moved.db"));
  std::vector<StoredRecord> withRename = records;
  withRename[30] = renamed;
  ASSERT_TRUE(moved.WriteRecords(withRename));
  EXPECT_FALSE(*a == *Summarize(moved));
}

class MigrateTest : public ::testing::Test {
 protected:
  void SetUp() override { MC_SKIP_WITHOUT_STORE(schema_.reason()); }

  int Migrate(const std::vector<std::string>& args, std::string& output) {
    std::string path = dir_.File("migrate.out");
    int code = RunProgram(MC_MIGRATE_EXE, args, path);
    output = ReadFile(path);
    return code;
  }

  TempDir dir_;
  ScratchSchema schema_;
};

TEST_F(MigrateTest, EveryCopyGoesToPostgresAndBackWithMatchingCountAndChecksum) {
  const auto records = SampleRecords(700);
  {
    SqliteStorage old(dir_.File("old.db"));
    ASSERT_TRUE(old.WriteRecords(records));
  }
  std::string output;
  ASSERT_EQ(Migrate({"--from", dir_.File("old.db"), "--to", schema_.url(), "--page", "64"}, output),
            0)
      << output;
  EXPECT_NE(output.find("migrate: copied 700 copies"), std::string::npos) << output;
  EXPECT_NE(output.find("migrate: the stores match"), std::string::npos) << output;
  std::size_t source = output.find("migrate: source: 700 copies");
  std::size_t target = output.find("migrate: target: 700 copies");
  ASSERT_NE(source, std::string::npos) << output;
  ASSERT_NE(target, std::string::npos) << output;
  // The same checksum on both lines.
  std::string sum = output.substr(output.find("checksum ", source), 41);
  EXPECT_EQ(output.substr(output.find("checksum ", target), 41), sum);

  std::string url = schema_.url();
  std::string password = url.substr(url.find(':', 13) + 1, url.find('@') - url.find(':', 13) - 1);
  ASSERT_GT(password.size(), 8u);
  EXPECT_EQ(output.find(password), std::string::npos) << "the password reached the output";

  PostgresStorage shared(url);
  SqliteStorage old(dir_.File("old.db"));
  ASSERT_TRUE(shared.ok());
  EXPECT_TRUE(Same(AllRecords(shared), AllRecords(old)));
  EXPECT_EQ(shared.Get("device-1"), records[1].data);

  ASSERT_EQ(Migrate({"--from", url, "--to", dir_.File("back.db")}, output), 0) << output;
  SqliteStorage back(dir_.File("back.db"));
  EXPECT_TRUE(Same(AllRecords(old), AllRecords(back)));
  EXPECT_EQ(AllRecords(back).size(), 700u);
}

TEST_F(MigrateTest, AFullTargetAMissingSourceAndBadArgumentsAreRefused) {
  {
    SqliteStorage full(dir_.File("full.db"));
    ASSERT_TRUE(full.Put("dev", "x"));
  }
  {
    PostgresStorage shared(schema_.url());
    ASSERT_TRUE(shared.Put("dev", "y"));
  }
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string mentions;
  };
  const Case cases[] = {
      {{"--from", dir_.File("full.db"), "--to", schema_.url()}, 1, "already holds 1 copies"},
      {{"--from", schema_.url(), "--to", dir_.File("full.db")}, 1, "already holds 1 copies"},
      {{"--from", dir_.File("typo.db"), "--to", dir_.File("new.db")}, 1, "no SQLite file at"},
      {{"--from", dir_.File("full.db"), "--to", "postgresql://mc:Hidden42@127.0.0.1:1/x"},
       1,
       "cannot open PostgreSQL postgresql://mc:***@127.0.0.1:1/x"},
      {{"--from", dir_.File("full.db")}, 2, "--from and --to are required"},
      {{"--from", dir_.File("full.db"), "--to", dir_.File("new.db"), "--page", "0"},
       2,
       "bad value"},
      {{"--to"}, 2, "needs a value"},
      {{"--into", "x"}, 2, "unknown option"},
  };
  for (const auto& c : cases) {
    std::string output;
    EXPECT_EQ(Migrate(c.args, output), c.code) << output;
    EXPECT_NE(output.find(c.mentions), std::string::npos) << output;
    EXPECT_EQ(output.find("Hidden42"), std::string::npos) << output;
  }
  EXPECT_EQ(SqliteStorage(dir_.File("full.db")).Count(), 1u) << "a refused target is left alone";
}

}  // namespace
}  // namespace mc::server
