// memory_storage.cpp - in-memory records behind a reader/writer lock.
#include "server/memory_storage.h"

#include <mutex>

namespace mc::server {

std::optional<std::string> MemoryStorage::Get(const std::string& name) {
  std::shared_lock lock(mutex_);
  auto it = records_.find(name);
  if (it == records_.end()) return std::nullopt;
  // The string is copied before the lock is released, so a later Put cannot alter or invalidate
  // what the caller holds.
  return it->second;
}

bool MemoryStorage::Put(const std::string& name, const std::string& data) {
  std::unique_lock lock(mutex_);
  // An existing name has its data replaced; plain insert would keep the old copy.
  records_.insert_or_assign(name, data);
  return true;
}

std::optional<std::uint64_t> MemoryStorage::Count() {
  std::shared_lock lock(mutex_);
  // Counts distinct names, since overwriting adds no entry; an empty store gives 0, not nullopt.
  return records_.size();
}

}  // namespace mc::server
