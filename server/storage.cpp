// storage.cpp - the default lookup, for storages that cannot fail.
#include "server/storage.h"

namespace mc::server {

Lookup Storage::Find(const std::string& name) {
  auto data = Get(name);
  if (!data) return {LookupStatus::Missing, {}};
  return {LookupStatus::Found, std::move(*data)};
}

}  // namespace mc::server
