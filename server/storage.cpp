// storage.cpp - the defaults: a lookup for storages that cannot fail, and no
// whole-store access.
#include "server/storage.h"

namespace mc::server {

Lookup Storage::Find(const std::string& name) {
  auto data = Get(name);
  if (!data) return {LookupStatus::Missing, {}};
  return {LookupStatus::Found, std::move(*data)};
}

std::optional<std::vector<StoredRecord>> Storage::ReadPage(const std::optional<std::string>&,
                                                           std::size_t) {
  return std::nullopt;
}

bool Storage::WriteRecords(const std::vector<StoredRecord>&) { return false; }

std::optional<std::uint64_t> Storage::Count() { return std::nullopt; }

}  // namespace mc::server
