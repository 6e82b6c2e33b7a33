// http_client.h - a small blocking HTTP/1.1 client with keep-alive, for
// talking to a save server from tests, the load run and scripts. The game
// itself uses the platform's web service instead.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mc::server {

struct HttpClientResponse {
  int status = 0;
  std::string body;
  bool closeRequested = false;  // the server sent "Connection: close"
};

class HttpClient {
 public:
  // `timeoutMs` bounds every connect, send and receive.
  HttpClient(std::string host, int port, int timeoutMs = 10000);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Applied to the next Connect: a small receive buffer makes the server meet
  // a slow reader.
  void SetReceiveBuffer(int bytes) { receiveBuffer_ = bytes; }
  // Applied to the next Connect: the numeric address to connect from (on
  // loopback any 127.x.y.z, so one machine can act as several clients).
  void SetLocalAddress(std::string address) { localAddress_ = std::move(address); }

  bool Connect();
  void Close();
  bool connected() const { return fd_ >= 0; }

  // One request on the kept-alive connection (connecting first when needed);
  // none when the connection failed or the reply was not HTTP.
  std::optional<HttpClientResponse> Get(const std::string& target);
  std::optional<HttpClientResponse> PostForm(
      const std::string& target, const std::vector<std::pair<std::string, std::string>>& fields);
  // The same with the form already encoded (EncodeForm).
  std::optional<HttpClientResponse> PostEncodedForm(const std::string& target, std::string_view body);

  // Lower level, for feeding a server malformed input.
  bool SendRaw(std::string_view bytes);
  // Reads the next reply; interim ones (100 Continue) are skipped unless asked.
  std::optional<HttpClientResponse> ReadResponse(bool skipInterim = true);
  // True when the server closes the connection (end of input or reset)
  // before anything more arrives.
  bool WaitForClose();

 private:
  std::optional<HttpClientResponse> Exchange(const std::string& request);
  bool Fill();

  std::string host_;
  int port_;
  int timeoutMs_;
  int receiveBuffer_ = 0;
  std::string localAddress_;
  int fd_ = -1;
  std::string buffer_;
};

}  // namespace mc::server
