// storage.cpp - the defaults: a lookup for storages that cannot fail, the
// asynchronous calls answered at once, and no whole-store access.
#include "server/storage.h"

namespace mc::server {

Lookup Storage::Find(const std::string& name) {
  auto data = Get(name);
  if (!data) return {LookupStatus::Missing, {}};
  return {LookupStatus::Found, std::move(*data)};
}

void Storage::FindAsync(const std::string& name, std::int64_t, FindDone done) { done(Find(name)); }

void Storage::PutAsync(std::string name, std::string data, PutDone done) { done(Put(name, data)); }

std::optional<std::vector<StoredRecord>> Storage::ReadPage(const std::optional<std::string>&,
                                                           std::size_t) {
  return std::nullopt;
}

bool Storage::WriteRecords(const std::vector<StoredRecord>&) { return false; }

std::optional<std::uint64_t> Storage::Count() { return std::nullopt; }

}  // namespace mc::server
