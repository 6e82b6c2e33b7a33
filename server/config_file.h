// config_file.h - the configuration text the operator edits, served as
// "getScore.php?name=config". Re-read whenever the file changes on disk.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "server/server_log.h"

namespace mc::server {

class ConfigFile {
 public:
  ConfigFile(std::string path, LogSink log);

  // The current text; empty (and one log line per change of state) when the
  // file is missing or unreadable. Safe from many threads.
  std::shared_ptr<const std::string> Text();

 private:
  struct Stamp {
    bool exists = false;
    long long mtimeNs = 0;
    long long ctimeNs = 0;
    unsigned long long inode = 0;
    long long size = 0;
    bool operator==(const Stamp&) const = default;
  };

  Stamp Probe() const;
  void Reload(const Stamp& stamp);

  std::string path_;
  LogSink log_;
  std::mutex mutex_;
  bool loaded_ = false;
  bool missingLogged_ = false;
  Stamp stamp_;
  std::shared_ptr<const std::string> text_;
};

}  // namespace mc::server
