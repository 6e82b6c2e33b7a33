// web_front_test.cpp - the browser front of the save server: which origins
// get the cross-origin headers, and which paths reach files of the page.
#include "server/web_front.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <string>

#include "server/memory_storage.h"
#include "tests/server/server_test_support.h"

namespace mc::server {
namespace {

using testing::TempDir;
using testing::WriteFile;

// The name must match in exact case. An absent header and an empty one both give "", so comparing
// with "" is how the tests check that a header was not sent.
std::string Header(const HttpResponse& r, const std::string& name) {
  for (const auto& [n, v] : r.headers)
    if (n == name) return v;
  return "";
}

// An empty origin stands for a request without an Origin header. Tests of other methods start from
// this and overwrite the fields they need.
HttpRequest Get(std::string target, std::string origin = "") {
  HttpRequest r;
  r.method = "GET";
  r.target = std::move(target);
  r.origin = std::move(origin);
  return r;
}

class WebFrontTest : public ::testing::Test {
 protected:
  // Builds a page folder, a second folder outside it and a config file, then the service and the
  // front over them. Each file has its own text, so a response body tells which file was served.
  void SetUp() override {
    std::filesystem::create_directories(page_.File("assets"));
    WriteFile(page_.File("mergecase.html"), "<html>game</html>");
    WriteFile(page_.File("mergecase.wasm"), "WASM");
    // Not real gzip data, only a text that differs from the plain file's.
    WriteFile(page_.File("mergecase.wasm.gz"), "GZWASM");
    WriteFile(page_.File("assets/a b.png"), "PNG");
    WriteFile(page_.File("assets/c+d.png"), "PLUS");
    WriteFile(page_.File(".hidden"), "secret");
    WriteFile(outside_.File("secret.txt"), "outside");
    // The link lies inside the page folder but leads out of it, so checking the requested path's
    // text alone would not reveal it.
    ASSERT_EQ(::symlink(outside_.File("secret.txt").c_str(), page_.File("link.txt").c_str()), 0);
    WriteFile(config_.File("config.txt"), "v=1\n");
    ServiceOptions so;
    so.configPath = config_.File("config.txt");
    // A fixed clock makes the time.php answer an exact text, "1700000000\n".
    so.unixClock = [] { return std::int64_t{1700000000}; };
    service_ = std::make_unique<SaveService>(storage_, so);
    WebFrontOptions wo;
    wo.allowedOrigins = {"https://play.example.com", "http://127.0.0.1:8080"};
    wo.webDir = page_.path();
    front_ = std::make_unique<WebFront>(*service_, wo);
  }

  // Members are destroyed in reverse order: the front, then the service, then the storage and the
  // folders, so none outlives what it was built from.
  TempDir page_, outside_, config_;
  MemoryStorage storage_;
  std::unique_ptr<SaveService> service_;
  std::unique_ptr<WebFront> front_;
};

// An accepted origin is later sent back in a response header, so a line break in it would start
// another header. Ports are bounded too: 123456 is above the highest port, 65535, and a colon with
// no digits is refused.
TEST(WebFrontOriginTest, OnlyASchemeHostAndPortMakeAnOrigin) {
  struct Case { const char* origin; bool valid; };
  for (const Case& c : std::initializer_list<Case>{
           {"https://play.example.com", true}, {"http://127.0.0.1:8080", true}, {"http://[::1]:8080", true},
           {"http://localhost", true}, {"https://play.example.com/", false}, {"ftp://example.com", false},
           {"https://", false}, {"https://exa mple.com", false}, {"https://example.com:", false},
           {"https://example.com:123456", false}, {"https://example.com/path", false}, {"*", false},
           {"null", false}, {"https://ex\r\nSet-Cookie: a", false}, {"http://[::1", false}}) {
    EXPECT_EQ(WebFront::ValidOrigin(c.origin), c.valid) << c.origin;
  }
}

TEST_F(WebFrontTest, AllowedOriginsGetTheirOwnOriginBackAndOthersNothing) {
  HttpResponse allowed = front_->Handle(Get("/vesperin/time.php", "https://play.example.com"));
  EXPECT_EQ(allowed.status, 200);
  EXPECT_EQ(allowed.body, "1700000000\n");
  EXPECT_EQ(Header(allowed, "Access-Control-Allow-Origin"), "https://play.example.com");
  // The answer depends on the request's origin, so caches must keep the answers for different
  // origins apart.
  EXPECT_EQ(Header(allowed, "Vary"), "Origin");

  // The second origin begins with an allowed one, so a prefix comparison would let it through.
  for (const char* other : {"https://evil.example.com", "https://play.example.com.evil.net", "null", ""}) {
    HttpResponse r = front_->Handle(Get("/vesperin/time.php", other));
    EXPECT_EQ(r.status, 200) << other;  // the browser, not the server, keeps it from the page
    EXPECT_EQ(Header(r, "Access-Control-Allow-Origin"), "") << other;
  }
}

TEST_F(WebFrontTest, PreflightsAreAnsweredForAllowedOriginsOnly) {
  HttpRequest pre = Get("/vesperin/addScore.php", "http://127.0.0.1:8080");
  pre.method = "OPTIONS";
  HttpResponse ok = front_->Handle(pre);
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.body, "");
  EXPECT_EQ(Header(ok, "Access-Control-Allow-Origin"), "http://127.0.0.1:8080");
  EXPECT_EQ(Header(ok, "Access-Control-Allow-Methods"), "GET, POST");
  // Only the port differs from the allowed origin, and that is enough to refuse it. Unlike a plain
  // GET from an unlisted origin, a preflight gets an error status.
  pre.origin = "http://127.0.0.1:9999";
  EXPECT_EQ(front_->Handle(pre).status, 403);
}

TEST_F(WebFrontTest, UploadsFromAnAllowedPageReachTheService) {
  HttpRequest post = Get("/vesperin/addScore.php", "https://play.example.com");
  post.method = "POST";
  post.contentType = "application/x-www-form-urlencoded";
  // Decodes to the data "2.0\nLvl=!3\n": %0A is the line feed, %3D the '=' and %21 the '!', so
  // "%213" is "!3".
  post.body = "name=dev1&data=2.0%0ALvl%3D%213%0A";
  HttpResponse r = front_->Handle(post);
  EXPECT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(Header(r, "Access-Control-Allow-Origin"), "https://play.example.com");
  EXPECT_EQ(front_->Handle(Get("/vesperin/getScore.php?name=dev1")).body, "2.0\nLvl=!3\n");

  // The server's workers ask through the answer callback: the headers come
  // with the service's later answer, exactly once.
  post.body = "name=dev1&data=2.0%0ALvl%3D%214%0A";
  std::promise<HttpResponse> answer;
  int answers = 0;
  front_->HandleAsync(post, [&](HttpResponse a) {
    // A plain int is enough: it is raised before set_value and read after get() returns, which
    // orders the two even across threads.
    ++answers;
    answer.set_value(std::move(a));
  });
  HttpResponse later = answer.get_future().get();
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(later.status, 200) << later.body;
  EXPECT_EQ(Header(later, "Access-Control-Allow-Origin"), "https://play.example.com");
  EXPECT_EQ(front_->Handle(Get("/vesperin/getScore.php?name=dev1")).body, "2.0\nLvl=!4\n");
}

TEST_F(WebFrontTest, ThePageIsServedAndNothingOutsideItsFolder) {
  struct Case { const char* target; int status; const char* body; };
  // A null body means only the status is compared. Dot segments are refused even where they would
  // lead back to a file of the page, and also when percent-encoded, so the check has to hold for
  // the decoded path. A decoded %00 would cut a C path short at "mergecase.html".
  for (const Case& c : std::initializer_list<Case>{
           {"/", 200, "<html>game</html>"},
           {"/mergecase.html?seed=3", 200, "<html>game</html>"},
           {"/assets/a%20b.png", 200, "PNG"},
           {"/assets/c+d.png", 200, "PLUS"},  // a path keeps its '+'
           {"/assets/c%2bd.png", 200, "PLUS"},
           {"/mergecase.wasm", 200, "WASM"},
           {"/../outside/secret.txt", 404, nullptr},
           {"/assets/../mergecase.html", 404, nullptr},
           {"/%2e%2e/secret.txt", 404, nullptr},
           {"/assets/%2e%2e%2fmergecase.html", 404, nullptr},
           {"/.hidden", 404, nullptr},
           {"/link.txt", 404, nullptr},
           {"/assets", 404, nullptr},
           {"/assets/", 404, nullptr},
           {"//etc/passwd", 404, nullptr},
           {"/mergecase.html%00.png", 404, nullptr},
           {"/assets%5c..%5cmergecase.html", 404, nullptr},
           {"/%zz", 404, nullptr},
           {"/missing.js", 404, nullptr}}) {
    HttpResponse r = front_->Handle(Get(c.target));
    EXPECT_EQ(r.status, c.status) << c.target;
    if (c.body) {
      EXPECT_EQ(r.body, c.body) << c.target;
    }
    // Checked for the 404 answers as well, so an error body may not repeat a requested path such
    // as "/../outside/secret.txt".
    EXPECT_EQ(r.body.find("outside"), std::string::npos) << c.target;
    EXPECT_EQ(r.body.find("secret"), std::string::npos) << c.target;
  }
  // Browsers compile WebAssembly while it streams in only when it comes with this content type.
  EXPECT_EQ(front_->Handle(Get("/mergecase.wasm")).contentType, "application/wasm");
  EXPECT_EQ(front_->Handle(Get("/")).contentType, "text/html; charset=utf-8");
  HttpRequest post = Get("/mergecase.html");
  post.method = "POST";
  EXPECT_EQ(front_->Handle(post).status, 405);
}

TEST_F(WebFrontTest, AGzipCopyGoesToBrowsersThatAcceptIt) {
  HttpRequest r = Get("/mergecase.wasm");
  r.acceptEncoding = "gzip, deflate, br";
  HttpResponse gz = front_->Handle(r);
  EXPECT_EQ(gz.body, "GZWASM");
  EXPECT_EQ(Header(gz, "Content-Encoding"), "gzip");
  // "gzip;q=0" names gzip but gives it weight zero, which means not acceptable, so searching the
  // header for the word alone would pick the wrong file.
  for (const char* refused : {"", "br", "gzip;q=0", "identity"}) {
    r.acceptEncoding = refused;
    HttpResponse plain = front_->Handle(r);
    EXPECT_EQ(plain.body, "WASM") << refused;
    EXPECT_EQ(Header(plain, "Content-Encoding"), "") << refused;
  }
}

TEST_F(WebFrontTest, WithoutAPageFolderEveryOtherPathIsTheServicesAnswer) {
  // Default options name no page folder, so mergecase.html is not found although the fixture wrote
  // one. This front shares the fixture's service, which still answers its own paths.
  WebFront bare(*service_, WebFrontOptions{});
  EXPECT_EQ(bare.Handle(Get("/mergecase.html")).status, 404);
  EXPECT_EQ(bare.Handle(Get("/vesperin/time.php")).body, "1700000000\n");
}

}  // namespace
}  // namespace mc::server
