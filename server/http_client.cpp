// http_client.cpp - blocking client sockets with receive/send timeouts.
#include "server/http_client.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <memory>

#include "server/form_codec.h"

namespace mc::server {

namespace {

// Sends HTTP requests over one kept-alive TCP socket and parses the replies, blocking the caller
// meanwhile. The request builders go through Exchange, which connects when no socket is open,
// sends the bytes and reads one reply. Received bytes collect in buffer_, and ReadResponse cuts
// replies off its front, so bytes past one reply stay for the next. Socket and buffer belong
// together: opening or closing a connection empties the buffer.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace

HttpClient::HttpClient(std::string host, int port, int timeoutMs)
    : host_(std::move(host)), port_(port), timeoutMs_(timeoutMs) {}

HttpClient::~HttpClient() { Close(); }

bool HttpClient::Connect() {
  Close();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host_.c_str(), std::to_string(port_).c_str(), &hints, &found) != 0 || !found) {
    return false;
  }
  std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> guard(found, ::freeaddrinfo);
  int fd = ::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // Splits milliseconds into seconds and microseconds: 1500 gives 1 s and 500 * 1000 = 500000 us.
  // A value of 0 gives a zero timeval, which these socket options take as no timeout.
  timeval timeout{timeoutMs_ / 1000, (timeoutMs_ % 1000) * 1000};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  if (receiveBuffer_ > 0) {
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer_, sizeof receiveBuffer_);
  }
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  if (!localAddress_.empty()) {
    addrinfo localHints{};
    // The local address must be of the family the socket was made with, or it could not be bound;
    // port "0" lets the kernel choose a free one.
    localHints.ai_family = found->ai_family;
    localHints.ai_socktype = SOCK_STREAM;
    localHints.ai_flags = AI_NUMERICHOST;
    addrinfo* local = nullptr;
    bool bound = ::getaddrinfo(localAddress_.c_str(), "0", &localHints, &local) == 0 && local &&
                 ::bind(fd, local->ai_addr, local->ai_addrlen) == 0;
    if (local) ::freeaddrinfo(local);
    if (!bound) {
      ::close(fd);
      return false;
    }
  }
  if (::connect(fd, found->ai_addr, found->ai_addrlen) != 0) {
    ::close(fd);
    return false;
  }
  // Stored only once connected, so the failure returns above leave fd_ at the -1 that Close() set.
  fd_ = fd;
  buffer_.clear();
  return true;
}

void HttpClient::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  buffer_.clear();
}

bool HttpClient::SendRaw(std::string_view bytes) {
  if (fd_ < 0) return false;
  // send may take only part of the bytes, so the rest goes out in further rounds. MSG_NOSIGNAL
  // turns a vanished peer into an error return instead of a SIGPIPE.
  while (!bytes.empty()) {
    ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Appends what a single successful recv delivers, so callers loop until they have enough. End of
// input, an error and a timeout all come back as false.
bool HttpClient::Fill() {
  char chunk[64 * 1024];
  while (true) {
    ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }
}

std::optional<HttpClientResponse> HttpClient::ReadResponse(bool skipInterim) {
  if (fd_ < 0) return std::nullopt;
  while (true) {
    std::size_t headEnd;
    while ((headEnd = buffer_.find("\r\n\r\n")) == std::string::npos) {
      if (!Fill()) return std::nullopt;
    }
    std::string_view head(buffer_.data(), headEnd);
    HttpClientResponse response;
    if (head.substr(0, 9) != "HTTP/1.1 " && head.substr(0, 9) != "HTTP/1.0 ") return std::nullopt;
    // The status is read from offsets 9 to 11: "HTTP/1.1 200 OK" gives 200. Without a digit at
    // offset 9 it stays 0.
    std::from_chars(head.data() + 9, head.data() + std::min<std::size_t>(head.size(), 12),
                    response.status);
    std::size_t length = 0;
    bool hasLength = false;
    std::size_t lineStart = head.find("\r\n");
    // lineStart sits on the CRLF before a header line, which skips the status line: after
    // "HTTP/1.1 200 OK" it is 15, and 17 once stepped past. The last line has no CRLF within head,
    // so lineEnd is npos and ends the loop.
    while (lineStart != std::string_view::npos && lineStart < head.size()) {
      lineStart += 2;
      std::size_t lineEnd = head.find("\r\n", lineStart);
      std::string_view line = head.substr(lineStart, lineEnd == std::string_view::npos
                                                         ? std::string_view::npos
                                                         : lineEnd - lineStart);
      std::size_t colon = line.find(':');
      if (colon != std::string_view::npos) {
        std::string name = Lower(line.substr(0, colon));
        std::string_view value = TrimSpaces(line.substr(colon + 1));
        if (name == "content-length") {
          hasLength = true;
          std::from_chars(value.data(), value.data() + value.size(), length);
        }
        if (name == "connection" && Lower(value) == "close") response.closeRequested = true;
      }
      lineStart = lineEnd;
    }
    // head points into buffer_, so this erase must wait until the header lines are parsed.
    buffer_.erase(0, headEnd + 4);
    if (response.status >= 100 && response.status < 200) {
      if (skipInterim) continue;
      return response;
    }
    if (hasLength) {
      while (buffer_.size() < length) {
        if (!Fill()) return std::nullopt;
      }
    } else {
      while (Fill()) {
      }
      length = buffer_.size();
    }
    // With a length of 5 and 12 bytes buffered, the body takes 5 and 7 stay for the next call.
    response.body = buffer_.substr(0, length);
    buffer_.erase(0, length);
    if (response.closeRequested) Close();
    return response;
  }
}

bool HttpClient::WaitForClose() {
  if (fd_ < 0) return true;
  char chunk[4096];
  while (true) {
    ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    // EAGAIN and EWOULDBLOCK mean the receive timeout ran out; other errors, such as a reset,
    // count as closed.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
      Close();
      return true;
    }
    if (n < 0) return false;  // timed out with the connection still open
  }
}

// A failed send or read closes the socket, since a half-sent request or half-read reply would put
// the next exchange out of step. The request is not retried; the next call connects afresh.
std::optional<HttpClientResponse> HttpClient::Exchange(const std::string& request) {
  if (fd_ < 0 && !Connect()) return std::nullopt;
  if (!SendRaw(request)) {
    Close();
    return std::nullopt;
  }
  auto response = ReadResponse();
  if (!response) Close();
  return response;
}

std::optional<HttpClientResponse> HttpClient::Get(const std::string& target) {
  return Exchange("GET " + target + " HTTP/1.1\r\nHost: " + host_ + "\r\n\r\n");
}

std::optional<HttpClientResponse> HttpClient::PostForm(
    const std::string& target, const std::vector<std::pair<std::string, std::string>>& fields) {
  return PostEncodedForm(target, EncodeForm(fields));
}

std::optional<HttpClientResponse> HttpClient::PostEncodedForm(const std::string& target, std::string_view body) {
  std::string request = "POST " + target + " HTTP/1.1\r\nHost: " + host_ +
                        "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\n\r\n";
  request.append(body);
  return Exchange(request);
}

}  // namespace mc::server
