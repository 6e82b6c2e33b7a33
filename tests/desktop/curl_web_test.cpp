// The libcurl web client against a real server on the loopback interface.
// Everything is driven by pumping: the server runs on this thread too, so a
// client call that blocked would never get its answer.
#include "engine/desktop/curl_web.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/desktop/test_util.h"

#include "tests/desktop/test_http_server.h"

namespace mc {
namespace {

using test::TestHttpServer;
using Reply = TestHttpServer::Response;
using Requests = std::vector<std::shared_ptr<WebRequest>>;

// Pumps the client and the server until every request is done (bounded).
bool PumpUntilDone(CurlWeb& web, TestHttpServer* server, const Requests& requests,
                   int rounds = 5000) {
  // The bound turns a lost reply into a failed test instead of a hang. With no server to poll,
  // 5000 rounds of 2 ms give up after about 10 seconds.
  for (int i = 0; i < rounds; ++i) {
    web.Pump();
    // Checked right after the pump, so the round that finishes the last request returns without
    // another wait.
    if (std::all_of(requests.begin(), requests.end(), [](auto& r) { return r->done; })) return true;
    // A null server means the peer runs in another process, so this thread only has to sleep a
    // little between pumps.
    if (server) {
      server->Poll(2);
    } else {
      ::poll(nullptr, 0, 2);
    }
  }
  return false;
}

// Answers by path. "/hello" matches as a prefix, so "/hello?name=abc" and "/hello/3" both get the
// greeting, while the other paths must match exactly. Only "/hang" sets the last field, and the
// tests count on it for a request that never finishes by itself.
Reply Route(const TestHttpServer::Request& r) {
  if (r.target.rfind("/hello", 0) == 0) return {200, "hello world", {}, false};
  if (r.target == "/echo") return {200, r.body, {}, false};
  if (r.target == "/fail") return {500, "boom", {}, false};
  if (r.target == "/hang") return {200, "", {}, true};
  if (r.target == "/big") return {200, std::string(5000, 'x'), {}, false};
  if (r.target == "/to-hello") return {302, "", {{"Location", "/hello"}}, false};
  if (r.target == "/to-file") return {302, "", {{"Location", "file:///etc/passwd"}}, false};
  if (r.target == "/to-ftp") return {302, "", {{"Location", "ftp://127.0.0.1/x"}}, false};
  return {404, "no such page", {}, false};
}

TEST(CurlWeb, GetDeliversStatusAndBodyOnlyThroughPump) {
  TestHttpServer server(Route);
  CurlWeb web;
  auto r = web.Get(server.Url("/hello?name=abc"));
  // Get only queues the request. The caller sees no change until it pumps, so game code can still
  // set itself up after the call.
  EXPECT_FALSE(r->done) << "nothing happens before the frame's pump";
  EXPECT_EQ(r->method, "GET");
  ASSERT_TRUE(PumpUntilDone(web, &server, {r}));
  EXPECT_FALSE(r->networkError) << r->error;
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->text, "hello world");
  EXPECT_TRUE(r->ok());
  ASSERT_EQ(server.received.size(), 1u);
  EXPECT_EQ(server.received[0].method, "GET");
  EXPECT_EQ(server.received[0].target, "/hello?name=abc");
  // A finished request must leave the client's count, or the count would grow with every call.
  EXPECT_EQ(web.inFlight(), 0u);
}

TEST(CurlWeb, PostFormFieldsArriveEscapedAndWhole) {
  TestHttpServer server(Route);
  CurlWeb web;
  // The values hold what a form body gives a meaning to (space, '+', '&', '=', '%'), along with
  // line breaks, text outside ASCII and an empty value.
  const std::vector<std::pair<std::string, std::string>> fields = {
      {"name", "dev id+1&x=2"},
      {"data", "2.0\nLvl=!3\ndoor=open\nGameVersion=1.4\n"},
      {"unicode", "Детектив ☕ 100%"},
      {"empty", ""},
  };
  auto r = web.PostForm(server.Url("/echo"), fields);
  ASSERT_TRUE(PumpUntilDone(web, &server, {r}));
  ASSERT_TRUE(r->ok()) << r->error;
  ASSERT_EQ(server.received.size(), 1u);
  const auto& got = server.received[0];
  EXPECT_EQ(got.method, "POST");
  EXPECT_EQ(got.headers.at("content-type"), "application/x-www-form-urlencoded");
  // Compares the decoded pairs in order, so a lost, merged or reordered field fails here.
  EXPECT_EQ(test::DecodeForm(got.body), fields);
  EXPECT_EQ(got.body.find('\n'), std::string::npos) << "line breaks are escaped";
  // Four fields need three separators. The '&' inside "dev id+1&x=2" would make a fourth if it
  // went out unescaped.
  EXPECT_EQ(std::count(got.body.begin(), got.body.end(), '&'), 3) << "only the separators";
  // The echo also shows that the reply text comes back byte for byte.
  EXPECT_EQ(r->text, got.body);
}

TEST(CurlWeb, EncodeFormEscapesEverythingButUnreserved) {
  struct Case { std::vector<std::pair<std::string, std::string>> fields; std::string want; };
  // A space becomes %20 and not '+', an empty value keeps its '=', and '!' and '*' are escaped
  // while '~', '-', '.' and '_' stay. Escaping works on bytes, so "é" in UTF-8 gives the two
  // escapes %C3%A9.
  const std::vector<Case> cases = {
      {{}, ""},
      {{{"a", "1"}}, "a=1"},
      {{{"a b", "x&y=z"}, {"c", ""}}, "a%20b=x%26y%3Dz&c="},
      {{{"k", "~-._!*"}}, "k=~-._%21%2A"},
      {{{"u", "é\n"}}, "u=%C3%A9%0A"},
  };
  for (const auto& c : cases) EXPECT_EQ(CurlWeb::EncodeForm(c.fields), c.want);
}

// networkError means that no usable reply came. A 500 or 404 did come, so it keeps its status and
// body, and only ok() turns false.
TEST(CurlWeb, ServerErrorIsAReplyNotANetworkError) {
  TestHttpServer server(Route);
  CurlWeb web;
  auto fail = web.Get(server.Url("/fail"));
  auto missing = web.Get(server.Url("/nothing"));
  ASSERT_TRUE(PumpUntilDone(web, &server, {fail, missing}));
  EXPECT_FALSE(fail->networkError);
  EXPECT_EQ(fail->status, 500);
  EXPECT_EQ(fail->text, "boom");
  EXPECT_FALSE(fail->ok());
  EXPECT_FALSE(missing->networkError);
  EXPECT_EQ(missing->status, 404);
}

TEST(CurlWeb, NoReplyAtAllIsANetworkError) {
  CurlWeb::Settings quick;
  // Short limits let "/hang" fail by itself long before PumpUntilDone runs out of rounds.
  quick.timeoutMs = 300;
  quick.connectTimeoutMs = 300;
  TestHttpServer server(Route);
  CurlWeb web(quick);
  auto refused = web.Get("http://127.0.0.1:" + std::to_string(TestHttpServer::ClosedPort()) + "/");
  auto timedOut = web.Get(server.Url("/hang"));
  auto badScheme = web.Get("file:///etc/passwd");
  auto garbage = web.Get("not a url at all");
  // TLS to a server that speaks none: the handshake never completes.
  auto noTls = web.Get("https://127.0.0.1:" + std::to_string(server.port()) + "/hello");
  // All five run in one client, so the test also shows that one kind of failure does not hold up
  // the others.
  const Requests all{refused, timedOut, badScheme, garbage, noTls};
  ASSERT_TRUE(PumpUntilDone(web, &server, all));
  for (const auto& r : all) {
    EXPECT_TRUE(r->networkError) << r->url;
    // Every failure must carry a message and no text, so a caller cannot take part of a reply for
    // a whole one.
    EXPECT_FALSE(r->error.empty()) << r->url;
    EXPECT_TRUE(r->text.empty()) << r->url;
    EXPECT_FALSE(r->ok());
  }
  // Status 0 stands for no HTTP reply at all.
  EXPECT_EQ(refused->status, 0);
  // The first letter is left out so that "Timed out" and "timed out" both match.
  EXPECT_NE(timedOut->error.find("imed out"), std::string::npos) << timedOut->error;
}

TEST(CurlWeb, OversizedReplyIsAnError) {
  CurlWeb::Settings small;
  // "/big" sends 5000 bytes and breaks this limit, while "hello world" is 11 bytes and fits.
  small.maxReplyBytes = 1000;
  TestHttpServer server(Route);
  CurlWeb web(small);
  auto big = web.Get(server.Url("/big"));
  auto fits = web.Get(server.Url("/hello"));
  ASSERT_TRUE(PumpUntilDone(web, &server, {big, fits}));
  EXPECT_TRUE(big->networkError);
  // What arrived before the limit was reached is dropped, not handed over cut short.
  EXPECT_TRUE(big->text.empty());
  EXPECT_NE(big->error.find("larger than 1000"), std::string::npos) << big->error;
  EXPECT_TRUE(fits->ok());
}

TEST(CurlWeb, RedirectsStayOnTheSameScheme) {
  TestHttpServer server(Route);
  CurlWeb web;
  // The server answers all three with a 302. Only the first points back to HTTP, so the client
  // must follow that one and fail the other two.
  auto same = web.Get(server.Url("/to-hello"));
  auto toFile = web.Get(server.Url("/to-file"));
  auto toFtp = web.Get(server.Url("/to-ftp"));
  ASSERT_TRUE(PumpUntilDone(web, &server, {same, toFile, toFtp}));
  EXPECT_TRUE(same->ok());
  EXPECT_EQ(same->text, "hello world");
  EXPECT_TRUE(toFile->networkError);
  EXPECT_TRUE(toFtp->networkError);
  // The password file normally names root, so finding that word would mean the local file had been
  // read.
  EXPECT_TRUE(toFile->text.find("root") == std::string::npos);
}

TEST(CurlWeb, ManyRequestsInFlightTogether) {
  TestHttpServer server(Route);
  CurlWeb web;
  Requests rs;
  for (int i = 0; i < 8; ++i) rs.push_back(web.Get(server.Url("/hello/" + std::to_string(i))));
  rs.push_back(web.PostForm(server.Url("/echo"), {{"n", "9"}}));
  // Requests count as in flight from the call on, before any pump: 8 GETs and 1 POST make 9.
  EXPECT_EQ(web.inFlight(), rs.size());
  ASSERT_TRUE(PumpUntilDone(web, &server, rs));
  // Checks each request by its own index, since replies may finish in any order and must not be
  // mixed up.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(rs[i]->text, "hello world");
  EXPECT_EQ(rs[8]->text, "n=9");
  EXPECT_EQ(server.received.size(), rs.size());
}

TEST(CurlWeb, DestroyingTheClientAbortsWhatIsInFlight) {
  TestHttpServer server(Route);
  // Declared outside the block so that the request outlives the client and can be looked at
  // afterwards.
  std::shared_ptr<WebRequest> r;
  {
    CurlWeb web;
    r = web.Get(server.Url("/hang"));
    // Pumps until the server has the request. Without this the test might only cover dropping a
    // request that was never sent.
    for (int i = 0; i < 50 && server.received.empty(); ++i) {
      web.Pump();
      server.Poll(2);
    }
    ASSERT_EQ(server.received.size(), 1u) << "the request reached the server";
    EXPECT_FALSE(r->done);
  }
  // The client's destructor ran at the closing brace and must settle the request itself, since no
  // pump can follow. Otherwise code waiting for `done` would wait forever.
  EXPECT_TRUE(r->done);
  EXPECT_TRUE(r->networkError);
  EXPECT_EQ(r->error, "aborted");
}

// Runs a program with its output discarded; returns its pid.
pid_t Spawn(const std::vector<std::string>& args) {
  // The pointers borrow the strings in `args`, which outlive the spawn call. The list must end
  // with a null pointer.
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  // posix_spawnp looks the program up on PATH and returns an error number, not -1. Setting pid to
  // -1 gives callers one value to test. A caller that gets a real pid must wait for it, or the
  // child stays a zombie.
  if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), ::environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

// Tells whether something listens on the loopback port by connecting and closing again at once,
// without sending a byte.
bool Accepts(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

// An HTTPS server with a self-signed certificate (openssl s_server): the
// client must refuse it, because certificates are always checked.
TEST(CurlWeb, SelfSignedCertificateIsRefused) {
  std::error_code ec;
  // The error_code form of exists() does not throw, so a path that cannot be checked skips the
  // test too.
  if (!std::filesystem::exists("/usr/bin/openssl", ec)) GTEST_SKIP() << "no openssl program";
  test::TempDir dir;
  const std::string key = dir / "key.pem", cert = dir / "cert.pem";
  pid_t gen = Spawn({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                     "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out", cert,
                     "-days", "1", "-subj", "/CN=127.0.0.1"});
  ASSERT_GT(gen, 0);
  int status = 0;
  ::waitpid(gen, &status, 0);
  // The key and certificate must be complete before the server below starts and reads them.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "openssl req failed";
  const int port = TestHttpServer::ClosedPort();
  pid_t server = Spawn({"openssl", "s_server", "-quiet", "-www", "-accept", std::to_string(port),
                        "-cert", cert, "-key", key});
  ASSERT_GT(server, 0);
  bool up = false;
  // The new process needs time before it listens. 2500 tries with 2 ms between them wait about 5
  // seconds at least.
  for (int i = 0; i < 2500 && !up; ++i) {
    up = Accepts(port);
    if (!up) ::poll(nullptr, 0, 2);
  }
  if (up) {
    CurlWeb web;
    auto r = web.Get("https://127.0.0.1:" + std::to_string(port) + "/");
    // EXPECT and not ASSERT in this block: an ASSERT would return at once and leave the server
    // process running.
    EXPECT_TRUE(PumpUntilDone(web, nullptr, {r}));
    EXPECT_TRUE(r->networkError);
    // The message must name the certificate, so that a refused connection or a timeout does not
    // pass for the refusal meant here.
    EXPECT_NE(r->error.find("certificate"), std::string::npos) << r->error;
    EXPECT_TRUE(r->text.empty());
  }
  ::kill(server, SIGTERM);
  ::waitpid(server, &status, 0);
  // Checked only after the server has been stopped and waited for, because a failing ASSERT leaves
  // the test here.
  ASSERT_TRUE(up) << "the TLS server did not start";
}

}  // namespace
}  // namespace mc
