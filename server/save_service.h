// save_service.h - the save-server exchange the game speaks:
//   GET  getScore.php?name=NAME   the text stored for NAME (empty when none);
//                                 NAME "config" gives the configuration file
//   POST addScore.php             form fields "name" and "data": store data
//   GET  time.php                 the current Unix time in whole seconds
// Requests are matched on the last path segment, so the service works below
// any base address. Handle and HandleAsync are safe to call from many
// threads at once.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "server/config_file.h"
#include "server/http_message.h"
#include "server/server_log.h"
#include "server/storage.h"

namespace mc::server {

struct ServiceOptions {
  std::string configPath;
  std::function<std::int64_t()> unixClock;  // empty: the system clock
  std::size_t maxNameBytes = 256;
  std::size_t maxDataBytes = 1 << 20;
  LogSink log;  // empty: standard error
};

// The name under which the configuration is served; uploads may not use it.
inline constexpr std::string_view kConfigName = "config";

class SaveService {
 public:
  SaveService(Storage& storage, ServiceOptions options);

  // Answers at once, waiting for the store when it answers later.
  HttpResponse Handle(const HttpRequest& request);
  // Answers through `reply`, exactly once: at once for most requests; a
  // download or upload the store answers later (an upload waiting for its
  // group commit) is answered from the store's thread.
  using Reply = std::function<void(HttpResponse)>;
  void HandleAsync(HttpRequest request, Reply reply);

 private:
  void Route(HttpRequest& request, Reply& reply);
  void GetScore(std::string_view query, std::int64_t arrivedNs, Reply& reply);
  void AddScore(HttpRequest& request, Reply& reply);
  HttpResponse Time() const;
  std::optional<HttpResponse> CheckName(const std::string& name) const;

  Storage& storage_;
  ServiceOptions options_;
  ConfigFile config_;
};

}  // namespace mc::server
