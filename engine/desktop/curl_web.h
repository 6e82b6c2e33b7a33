// Web requests over libcurl's multi interface, pumped once a frame on the
// main thread: no threads of ours, never a blocking call.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/device/platform.h"

namespace mc {

class CurlWeb : public WebClient {
 public:
  struct Settings {
    long connectTimeoutMs = 10'000;
    long timeoutMs = 30'000;                  // whole request, reply included
    std::size_t maxReplyBytes = 8u << 20;     // a larger reply is an error
    long maxRedirects = 5;                    // only to the request's own scheme
    std::string userAgent = "mergecase";
  };

  CurlWeb();
  explicit CurlWeb(Settings settings);
  // Aborts what is still in flight: those requests finish as network errors.
  ~CurlWeb() override;
  CurlWeb(const CurlWeb&) = delete;
  CurlWeb& operator=(const CurlWeb&) = delete;

  std::shared_ptr<WebRequest> Get(const std::string& url) override;
  std::shared_ptr<WebRequest> PostForm(
      const std::string& url, std::vector<std::pair<std::string, std::string>> fields) override;
  // Moves every transfer along and fills in the requests that finished.
  void Pump() override;

  std::size_t inFlight() const override;
  const Settings& settings() const { return settings_; }

  // "a=1&b=x%20y": fields escaped for application/x-www-form-urlencoded.
  static std::string EncodeForm(const std::vector<std::pair<std::string, std::string>>& fields);

 private:
  struct Impl;  // the multi handle and the transfers, kept out of this header
  std::shared_ptr<WebRequest> Start(std::shared_ptr<WebRequest> request, std::string body);

  Settings settings_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace mc
