// Tests of the copies kept in memory: what an invalidation or a write of
// this process refuses to let an older read keep.
#include "server/copy_cache.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace mc::server {
namespace {

std::shared_ptr<const std::string> Copy(const char* text) { return std::make_shared<const std::string>(text); }

std::string Kept(CopyCache& cache, const std::string& name) {
  auto copy = cache.Get(name);
  return copy ? *copy : "(none)";
}

TEST(CopyCacheTest, AReadBegunBeforeAChangeNeverKeepsItsOlderCopy) {
  struct Case {
    const char* what;
    // Runs between the read's stamp and the read keeping "old"; the copy of
    // "dev" kept at the end must be `expected`.
    std::function<void(CopyCache&)> meanwhile;
    const char* expected;
  };
  const Case cases[] = {
      {"nothing", [](CopyCache&) {}, "old"},
      {"this process wrote the name",
       [](CopyCache& cache) { cache.Replace("dev", Copy("mine"), cache.Stamp()); }, "mine"},
      {"another process changed the name",
       [](CopyCache& cache) { cache.Invalidate(CopyCache::Hash("dev")); }, "(none)"},
      {"another process changed every name", [](CopyCache& cache) { cache.InvalidateAll(); }, "(none)"},
      {"another name changed",
       [](CopyCache& cache) { cache.Replace("other", Copy("x"), cache.Stamp()); }, "old"},
  };
  for (const Case& test : cases) {
    CopyCache cache(1 << 20);
    const std::uint64_t read = cache.Stamp();
    test.meanwhile(cache);
    cache.Keep("dev", Copy("old"), read);
    EXPECT_EQ(Kept(cache, "dev"), test.expected) << test.what;
  }
}

TEST(CopyCacheTest, AWriteOvertakenByAnotherProcessesChangeIsNotKept) {
  CopyCache cache(1 << 20);
  cache.Keep("dev", Copy("first"), cache.Stamp());
  const std::uint64_t write = cache.Stamp();
  cache.Invalidate(CopyCache::Hash("dev"));  // reported while the write was committing
  cache.Replace("dev", Copy("mine"), write);
  EXPECT_EQ(Kept(cache, "dev"), "(none)") << "which of the two the database ended with is not known";
  cache.Replace("dev", Copy("again"), cache.Stamp());
  EXPECT_EQ(Kept(cache, "dev"), "again");
}

}  // namespace
}  // namespace mc::server
