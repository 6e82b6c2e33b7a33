// memory_storage.h - a Storage held in memory, for tests and for a game run
// that needs no disk.
#pragma once

#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "server/storage.h"

namespace mc::server {

class MemoryStorage : public Storage {
 public:
  std::optional<std::string> Get(const std::string& name) override;
  bool Put(const std::string& name, const std::string& data) override;
  std::optional<std::uint64_t> Count() override;

 private:
  mutable std::shared_mutex mutex_;
  std::unordered_map<std::string, std::string> records_;
};

}  // namespace mc::server
