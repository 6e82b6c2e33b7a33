// Tests of the save-service exchange, run against every store.
#include "server/save_service.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "server/form_codec.h"
#include "server/memory_storage.h"
#include "server/sqlite_storage.h"
#include "server_test_support.h"
#include "store_test_support.h"

namespace mc::server {
namespace {

using testing::LogRecorder;
using testing::StoreKind;
using testing::TempDir;
using testing::TestStore;

constexpr std::int64_t kClock = 1766457300;
constexpr std::string_view kForm = "application/x-www-form-urlencoded";

HttpRequest Get(std::string target) { return {"GET", std::move(target), "", ""}; }

HttpRequest Post(std::string target, std::string body, std::string type = std::string(kForm)) {
  return {"POST", std::move(target), std::move(type), std::move(body)};
}

HttpRequest Upload(const std::string& name, const std::string& data) {
  return Post("/vesperin/addScore.php", EncodeForm({{"name", name}, {"data", data}}));
}

HttpRequest Download(const std::string& name) {
  return Get("/vesperin/getScore.php?name=" + PercentEncode(name));
}

std::string AllBytes() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}

// Every error reply is a single line of text.
void ExpectOneLine(const HttpResponse& response, const std::string& what) {
  ASSERT_FALSE(response.body.empty()) << what;
  EXPECT_EQ(response.body.back(), '\n') << what;
  EXPECT_EQ(response.body.find('\n'), response.body.size() - 1) << what;
}

class SaveServiceTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    configPath_ = dir_.File("config.txt");
    store_ = std::make_unique<TestStore>(GetParam(), dir_, log_.Sink());
    MC_SKIP_WITHOUT_STORE(store_->skipReason);
    ASSERT_TRUE(store_->storage->ok()) << log_.Joined();
    storage_ = store_->storage.get();
    ServiceOptions options;
    options.configPath = configPath_;
    options.unixClock = [] { return kClock; };
    options.maxDataBytes = 4096;
    options.log = log_.Sink();
    service_ = std::make_unique<SaveService>(*storage_, options);
  }

  TempDir dir_;
  LogRecorder log_;
  std::string configPath_;
  std::unique_ptr<TestStore> store_;
  Storage* storage_ = nullptr;
  std::unique_ptr<SaveService> service_;
};

TEST_P(SaveServiceTest, MissingNameGivesAnEmptyReply) {
  HttpResponse response = service_->Handle(Download("nobody"));
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "");
}

TEST_P(SaveServiceTest, UploadsRoundTripByteForByte) {
  const std::string names[] = {
      "3f2a9c0d-device", "key=value", "a~b|c", "line\xC3\xA9", "quote'\"`",
      "'; DROP TABLE saves;--", "\xE5\x90\x8D\xE5\x89\x8D \xF0\x9F\x94\x8D", "\x80\xFE\xFF",
      "with space+plus", "%41 not decoded twice", std::string(256, 'n')};
  const std::string data[] = {
      "", "2.0\nLvl=!3\nGameVersion=1.4\n", "key~value|Coins~!5|", "'; DROP TABLE saves;--",
      "\"quoted\" and 'single'", "\xE2\x82\xAC unicode \xF0\x9F\x8E\xB2", AllBytes(),
      std::string(4096, 'd')};
  for (const auto& name : names) {
    for (const auto& value : data) {
      HttpResponse put = service_->Handle(Upload(name, value));
      ASSERT_EQ(put.status, 200) << name << ": " << put.body;
      HttpResponse get = service_->Handle(Download(name));
      ASSERT_EQ(get.status, 200) << name;
      ASSERT_EQ(get.body, value) << name;
    }
  }
  // A hostile name stored as data did not touch the table.
  EXPECT_EQ(service_->Handle(Download("3f2a9c0d-device")).body, std::string(4096, 'd'));
}

TEST_P(SaveServiceTest, ALaterUploadReplacesTheEarlierOne) {
  ASSERT_EQ(service_->Handle(Upload("dev", "first")).status, 200);
  ASSERT_EQ(service_->Handle(Upload("dev", "second")).status, 200);
  EXPECT_EQ(service_->Handle(Download("dev")).body, "second");
  EXPECT_EQ(service_->Handle(Download("Dev")).body, "") << "names are compared exactly";
}

TEST_P(SaveServiceTest, QueryAndFormValuesArePercentDecoded) {
  ASSERT_EQ(service_->Handle(Post("/addScore.php", "name=a+b%21&data=x%3Dy+z")).status, 200);
  EXPECT_EQ(service_->Handle(Get("/getScore.php?name=a%20b!")).body, "x=y z");
  EXPECT_EQ(service_->Handle(Get("/getScore.php?other=1&name=%61+b%21")).body, "x=y z");
}

TEST_P(SaveServiceTest, RequestsAreMatchedOnTheLastPathSegment) {
  ASSERT_EQ(service_->Handle(Post("/a/b/c/addScore.php", "name=n&data=d")).status, 200);
  for (std::string prefix : {"", "/", "/vesperin/", "/x/y/"}) {
    EXPECT_EQ(service_->Handle(Get(prefix + "getScore.php?name=n")).body, "d") << prefix;
  }
}

TEST_P(SaveServiceTest, ConfigComesFromTheFileAndFollowsItsEdits) {
  testing::WriteFile(configPath_, "EnergyPrice = 30\n1.3:EnergyPrice=40\n");
  HttpResponse first = service_->Handle(Get("/vesperin/getScore.php?name=config"));
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.body, "EnergyPrice = 30\n1.3:EnergyPrice=40\n");

  testing::WriteFile(configPath_, "FirstAd=12\n");
  EXPECT_EQ(service_->Handle(Get("/vesperin/getScore.php?name=config")).body, "FirstAd=12\n");
}

TEST_P(SaveServiceTest, AnUploadNamedConfigIsRefusedAndNeverServed) {
  testing::WriteFile(configPath_, "FirstAd=12\n");
  HttpResponse put = service_->Handle(Upload("config", "EnergyPrice=0"));
  EXPECT_EQ(put.status, 403);
  ExpectOneLine(put, "config upload");
  EXPECT_NE(put.body.find("config"), std::string::npos);
  EXPECT_EQ(service_->Handle(Download("config")).body, "FirstAd=12\n");
  EXPECT_EQ(storage_->Get("config"), std::nullopt);
}

TEST_P(SaveServiceTest, AMissingConfigFileGivesAnEmptyReplyAndALogLine) {
  HttpResponse response = service_->Handle(Download("config"));
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "");
  EXPECT_TRUE(log_.Contains(configPath_)) << log_.Joined();

  testing::WriteFile(configPath_, "A=1\n");
  EXPECT_EQ(service_->Handle(Download("config")).body, "A=1\n");
}

TEST_P(SaveServiceTest, TimeIsTheInjectedClockInWholeSeconds) {
  HttpResponse response = service_->Handle(Get("/vesperin/time.php"));
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "1766457300\n");
  EXPECT_EQ(service_->Handle(Get("/vesperin/time.php?x=1")).body, "1766457300\n");
}

TEST_P(SaveServiceTest, EveryRefusalHasItsStatusAndOneClearLine) {
  struct Case {
    std::string what;
    HttpRequest request;
    int status;
    std::string mentions;
  };
  const Case cases[] = {
      {"unknown path", Get("/vesperin/index.php"), 404, "unknown path"},
      {"base address only", Get("/vesperin/"), 404, "unknown path"},
      {"post to getScore", Post("/getScore.php?name=a", "name=a&data=b"), 405, "GET"},
      {"get of addScore", Get("/addScore.php?name=a&data=b"), 405, "POST"},
      {"put to addScore", {"PUT", "/addScore.php", std::string(kForm), "name=a&data=b"}, 405,
       "POST"},
      {"post to time", Post("/time.php", ""), 405, "GET"},
      {"query without name", Get("/getScore.php"), 400, "\"name\""},
      {"empty name in query", Get("/getScore.php?name="), 400, "empty"},
      {"bad escape in query", Get("/getScore.php?name=%ZZ"), 400, "percent"},
      {"long name in query", Download(std::string(257, 'n')), 413, "256"},
      {"line break in name", Get("/getScore.php?name=a%0Ab"), 400, "control"},
      {"plain text upload", Post("/addScore.php", "name=a&data=b", "text/plain"), 415,
       "x-www-form-urlencoded"},
      {"multipart upload", Post("/addScore.php", "--x", "multipart/form-data; boundary=x"), 415,
       "x-www-form-urlencoded"},
      {"upload without type", Post("/addScore.php", "name=a&data=b", ""), 415,
       "x-www-form-urlencoded"},
      {"form without name", Post("/addScore.php", "data=b"), 400, "\"name\""},
      {"form without data", Post("/addScore.php", "name=a"), 400, "\"data\""},
      {"empty name", Post("/addScore.php", "name=&data=b"), 400, "empty"},
      {"nul in name", Post("/addScore.php", "name=a%00b&data=b"), 400, "control"},
      {"bad escape in form", Post("/addScore.php", "name=a&data=%G0"), 400, "percent"},
      {"long name", Upload(std::string(257, 'n'), "d"), 413, "256"},
      {"data one byte too large", Upload("a", std::string(4097, 'd')), 413, "4096"},
      {"body far too large", Post("/addScore.php", "name=a&data=" + std::string(40000, '%')), 413,
       "form body"},
  };
  for (const auto& c : cases) {
    HttpResponse response = service_->Handle(c.request);
    EXPECT_EQ(response.status, c.status) << c.what << ": " << response.body;
    ExpectOneLine(response, c.what);
    EXPECT_NE(response.body.find(c.mentions), std::string::npos) << c.what << ": " << response.body;
  }
  EXPECT_EQ(storage_->Get("a"), std::nullopt) << "no refused upload was stored";
}

TEST_P(SaveServiceTest, MethodNotAllowedNamesTheAllowedMethod) {
  HttpResponse response = service_->Handle(Post("/time.php", ""));
  ASSERT_EQ(response.headers.size(), 1u);
  EXPECT_EQ(response.headers[0].first, "Allow");
  EXPECT_EQ(response.headers[0].second, "GET");
}

TEST_P(SaveServiceTest, FormTypeIsMatchedWithoutCaseOrParameters) {
  auto request = Post("/addScore.php", "name=a&data=b", " Application/X-WWW-Form-URLEncoded ; charset=UTF-8");
  EXPECT_EQ(service_->Handle(request).status, 200);
  EXPECT_EQ(service_->Handle(Download("a")).body, "b");
}

TEST_P(SaveServiceTest, ManyThreadsCanUseTheServiceAtOnce) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 50;
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::string name = "dev" + std::to_string(t);
      for (int i = 0; i < kRounds; ++i) {
        std::string value = name + ":" + std::to_string(i);
        if (service_->Handle(Upload(name, value)).status != 200) ++failures;
        if (service_->Handle(Download(name)).body != value) ++failures;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Storages, SaveServiceTest,
                         ::testing::Values(StoreKind::Memory, StoreKind::Sqlite, StoreKind::Postgres),
                         [](const auto& info) { return testing::StoreKindName(info.param); });

// A storage whose disk has gone away.
class BrokenStorage : public Storage {
 public:
  std::optional<std::string> Get(const std::string&) override { return std::nullopt; }
  bool Put(const std::string&, const std::string&) override { return false; }
  Lookup Find(const std::string&) override { return {LookupStatus::Failed, {}}; }
};

TEST(SaveServiceFailureTest, AStorageFailureIsNeverReportedAsSuccessOrAsNoCopy) {
  BrokenStorage storage;
  LogRecorder log;
  ServiceOptions options;
  options.log = log.Sink();
  SaveService service(storage, options);
  HttpResponse get = service.Handle(Download("dev"));
  EXPECT_EQ(get.status, 500) << "an empty reply would read as 'no cloud copy'";
  ExpectOneLine(get, "get");
  HttpResponse put = service.Handle(Upload("dev", "data"));
  EXPECT_EQ(put.status, 500);
  ExpectOneLine(put, "put");
}

TEST(SaveServiceClockTest, WithoutAnInjectedClockTheSystemTimeIsServed) {
  MemoryStorage storage;
  SaveService service(storage, ServiceOptions{});
  // The same clock the service reads: time() is a coarser clock that can
  // still show the previous second when the precise one has moved on.
  auto now = [] {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch()).count();
  };
  std::int64_t before = now();
  std::string body = service.Handle(Get("/time.php")).body;
  std::int64_t after = now();
  ASSERT_FALSE(body.empty());
  EXPECT_EQ(body.back(), '\n');
  std::int64_t served = std::stoll(body);
  EXPECT_GE(served, before);
  EXPECT_LE(served, after);
}

}  // namespace
}  // namespace mc::server
