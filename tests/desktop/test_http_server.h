// A tiny single-threaded HTTP/1.1 server on a free loopback port for the web
// client tests. It never blocks: the test alternates CurlWeb::Pump() with
// Poll(), so a client that blocked would hang the test instead of passing.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace mc::test {

class TestHttpServer {
 public:
  struct Request {
    std::string method, target, body;
    std::map<std::string, std::string> headers;  // names in lower case
  };
  struct Response {
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    bool hang = false;  // never answer
  };
  using Handler = std::function<Response(const Request&)>;

  explicit TestHttpServer(Handler handler);
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  int port() const { return port_; }
  std::string Url(const std::string& path) const;
  // Accepts, reads and answers for at most `waitMs` milliseconds of waiting.
  void Poll(int waitMs);

  std::vector<Request> received;

  // A loopback port nobody listens on.
  static int ClosedPort();

 private:
  struct Conn {
    int fd;
    std::string in, out;
    bool answered = false, hang = false;
  };
  bool TryParse(Conn& c);

  Handler handler_;
  int listen_ = -1;
  int port_ = 0;
  std::vector<Conn> conns_;
};

// Decodes application/x-www-form-urlencoded text.
std::vector<std::pair<std::string, std::string>> DecodeForm(const std::string& body);

}  // namespace mc::test
