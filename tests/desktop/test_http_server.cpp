// Non-blocking loopback HTTP server for tests.
#include "tests/desktop/test_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace mc::test {
namespace {

// Serves HTTP from whichever thread calls Poll, with no thread of its own. Poll accepts clients,
// gathers their bytes and passes them to TryParse, which calls the handler once a request is
// complete and queues the reply for Poll to send. Sockets are non-blocking, so each loop drains
// what is ready and leaves the rest for a later Poll. A connection moves from reading to answered
// to closed, except that a hung one stays open until the destructor.
void NonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

int BindLoopback(int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port; getsockname below reads back the choice.
  a.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return fd;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

}  // namespace

TestHttpServer::TestHttpServer(Handler handler) : handler_(std::move(handler)) {
  listen_ = BindLoopback(port_);
  ::listen(listen_, 16);
  NonBlocking(listen_);
}

TestHttpServer::~TestHttpServer() {
  for (auto& c : conns_) ::close(c.fd);
  if (listen_ >= 0) ::close(listen_);
}

int TestHttpServer::ClosedPort() {
  int port = 0;
  int fd = BindLoopback(port);
  ::close(fd);  // bound once, never listened on: connecting is refused
  return port;
}

std::string TestHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

// Returns false until the header block and the whole body have arrived. Nothing is consumed from
// c.in, so the next attempt parses again from the start.
bool TestHttpServer::TryParse(Conn& c) {
  auto end = c.in.find("\r\n\r\n");
  if (end == std::string::npos) return false;
  Request r;
  std::string head = c.in.substr(0, end);
  std::size_t lineEnd = head.find("\r\n");
  std::string first = head.substr(0, lineEnd);
  // The target lies between the first and last space: in "GET /a HTTP/1.1" they are at 3 and 6,
  // giving 2 characters from position 4.
  auto sp1 = first.find(' '), sp2 = first.rfind(' ');
  r.method = first.substr(0, sp1);
  r.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
  std::size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
  while (pos < head.size()) {
    std::size_t e = head.find("\r\n", pos);
    if (e == std::string::npos) e = head.size();
    std::string line = head.substr(pos, e - pos);
    auto colon = line.find(':');
    if (colon != std::string::npos) {
      std::string value = line.substr(colon + 1);
      value.erase(0, value.find_first_not_of(' '));
      // A repeated header keeps its last value.
      r.headers[Lower(line.substr(0, colon))] = value;
    }
    pos = e + 2;
  }
  std::size_t length = 0;
  if (auto it = r.headers.find("content-length"); it != r.headers.end())
    length = std::stoul(it->second);
  // The body starts 4 bytes past end, after the blank line. Leaving here, before the request is
  // recorded, keeps partial arrivals out of received and away from the handler.
  if (c.in.size() < end + 4 + length) return false;
  r.body = c.in.substr(end + 4, length);
  received.push_back(r);
  Response resp = handler_(r);
  // Stops Poll from parsing this connection again, so the handler runs once per connection.
  c.answered = true;
  c.hang = resp.hang;
  if (resp.hang) return true;
  c.out = "HTTP/1.1 " + std::to_string(resp.status) + " " + Reason(resp.status) + "\r\n";
  for (auto& [k, v] : resp.headers) c.out += k + ": " + v + "\r\n";
  c.out += "Content-Length: " + std::to_string(resp.body.size()) + "\r\nConnection: close\r\n\r\n";
  c.out += resp.body;
  return true;
}

void TestHttpServer::Poll(int waitMs) {
  std::vector<pollfd> fds{{listen_, POLLIN, 0}};
  // Wait for input until answered, then for room to send; a hung connection asks for no events.
  for (auto& c : conns_)
    fds.push_back({c.fd, static_cast<short>(c.answered ? (c.out.empty() ? 0 : POLLOUT) : POLLIN), 0});
  ::poll(fds.data(), fds.size(), waitMs);
  for (;;) {
    int fd = ::accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) break;
    conns_.push_back({fd, {}, {}});
  }
  // The poll results are not consulted: every connection is tried, including those just accepted,
  // so one Poll can accept, read and answer.
  for (auto& c : conns_) {
    if (!c.answered) {
      char buf[65536];
      for (;;) {
        ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        c.in.append(buf, static_cast<std::size_t>(n));
      }
      TryParse(c);
    }
    while (c.answered && !c.out.empty()) {
      ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
      if (n <= 0) break;
      // A partial send leaves the remainder for the next Poll.
      c.out.erase(0, static_cast<std::size_t>(n));
    }
  }
  // Answered connections close once everything is sent.
  std::erase_if(conns_, [](Conn& c) {
    bool done = c.answered && !c.hang && c.out.empty();
    if (done) ::close(c.fd);
    return done;
  });
}

std::vector<std::pair<std::string, std::string>> DecodeForm(const std::string& body) {
  auto decode = [](const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
      // "a%20b+c" becomes "a b c"; a percent sign without two characters after it is copied as it
      // stands.
      if (s[i] == '+') {
        out += ' ';
      } else if (s[i] == '%' && i + 2 < s.size()) {
        out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        out += s[i];
      }
    }
    return out;
  };
  std::vector<std::pair<std::string, std::string>> out;
  std::size_t pos = 0;
  // Allowing pos to equal the size makes a trailing '&' yield a final empty pair, while an empty
  // body yields none.
  while (pos <= body.size() && !body.empty()) {
    std::size_t amp = body.find('&', pos);
    if (amp == std::string::npos) amp = body.size();
    std::string piece = body.substr(pos, amp - pos);
    auto eq = piece.find('=');
    // Splitting comes before decoding, so an encoded '&' or '=' stays inside its value. Only the
    // first '=' splits: "a=1=2" gives "1=2".
    out.emplace_back(decode(piece.substr(0, eq)), eq == std::string::npos ? "" : decode(piece.substr(eq + 1)));
    pos = amp + 1;
  }
  return out;
}

}  // namespace mc::test
