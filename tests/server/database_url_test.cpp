// Tests of telling a connection URL from a path and keeping its password out
// of sight.
#include "server/database_url.h"

#include <gtest/gtest.h>

#include <string>

namespace mc::server {
namespace {

TEST(DatabaseUrlTest, PostgresUrlsAreToldFromSqlitePaths) {
  EXPECT_TRUE(IsPostgresUrl("postgresql://h/db"));
  EXPECT_TRUE(IsPostgresUrl("postgres://u@h/db"));
  for (const char* path :
       {"saves.db", "/var/lib/mergecase/saves.db", "postgresql:/x", "./postgres://x", ""}) {
    EXPECT_FALSE(IsPostgresUrl(path)) << path;
  }
}

TEST(DatabaseUrlTest, EveryPasswordIsRedactedAndBlanked) {
  struct Case {
    std::string url;
    std::string redacted;
  };
  const Case cases[] = {
      {"postgresql://mc:s3cret@127.0.0.1:5432/saves", "postgresql://mc:***@127.0.0.1:5432/saves"},
      {"postgres://mc@db/saves?password=s3cret&sslmode=require",
       "postgres://mc@db/saves?password=***&sslmode=require"},
      {"postgresql://mc:a?b@db/saves?sslmode=require&password=c:d@e",
       "postgresql://mc:***@db/saves?sslmode=require&password=***"},
      {"postgresql://mc:p%40ss@h1:5432,h2:5433/saves", "postgresql://mc:***@h1:5432,h2:5433/saves"},
      {"postgresql://mc@db/saves", "postgresql://mc@db/saves"},
      {"postgresql://db/saves?options=-csearch_path%3Dx",
       "postgresql://db/saves?options=-csearch_path%3Dx"},
      // A ":" after the host is a port, not a password.
      {"postgresql://db:5432/saves", "postgresql://db:5432/saves"},
      {"saves.db", "saves.db"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RedactPassword(c.url), c.redacted) << c.url;
    std::string argument = c.url;
    BlankPassword(argument.data());
    EXPECT_EQ(argument.size(), c.url.size());
    for (const char* secret : {"s3cret", "a?b", "c:d@e", "p%40ss"}) {
      EXPECT_EQ(argument.find(secret), std::string::npos) << argument;
    }
  }
}

}  // namespace
}  // namespace mc::server
