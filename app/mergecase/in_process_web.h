// The save server running inside the game: requests go straight to the
// server library instead of the network, and their replies arrive on the next
// frame's pump, as a network reply would. With it the game plays offline on a
// fresh machine with no set-up.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "engine/device/platform.h"

namespace mc::server {
class SaveService;
class Storage;
}  // namespace mc::server

namespace mc {

class InProcessWeb : public WebClient {
 public:
  // `dbPath`: the server's database (in the game's data folder);
  // `configPath`: the configuration text it serves under name=config.
  // `unixClock` gives the server's time (seconds since 1970).
  InProcessWeb(const std::string& dbPath, const std::string& configPath,
               std::function<std::int64_t()> unixClock);
  ~InProcessWeb() override;

  // Base address the game uses for this server.
  static constexpr const char* kBaseUrl = "inprocess://local/vesperin/";

  std::shared_ptr<WebRequest> Get(const std::string& url) override;
  std::shared_ptr<WebRequest> PostForm(
      const std::string& url, std::vector<std::pair<std::string, std::string>> fields) override;
  void Pump() override;
  std::size_t inFlight() const override { return pending_.size(); }
  // Tests: requests for which `fault` returns true get no reply (a network error).
  void SetFault(std::function<bool(const WebRequest&)> fault) { fault_ = std::move(fault); }

 private:
  void Answer(WebRequest& r);
  std::unique_ptr<server::Storage> storage_;
  std::unique_ptr<server::SaveService> service_;
  std::deque<std::shared_ptr<WebRequest>> pending_;
  std::function<bool(const WebRequest&)> fault_;
};

}  // namespace mc
