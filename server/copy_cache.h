// copy_cache.h - the copies a server process keeps in memory, so a download
// of a hot copy is answered without reading the database.
//
// Other processes may replace a copy at any time; the database tells this one
// by name (see PostgresStorage), and Invalidate drops it. A copy read or
// written by this process is only kept when nothing invalidated its name
// since the stamp taken before the read or write began: an invalidation that
// overtakes a slow read can never be undone by that read's older copy.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/file_copy.h"

namespace mc::server {

class CopyCache {
 public:
  explicit CopyCache(std::size_t maxBytes);

  static std::uint64_t Hash(std::string_view name);

  // The copy kept for `name`, or null; `file` gets its sealed file, if any.
  // `wantsFile` is set when the copy has been served often enough to be
  // worth a file of its own (see Attach) and has none yet.
  std::shared_ptr<const std::string> Get(const std::string& name,
                                         std::shared_ptr<const FileCopy>* file = nullptr,
                                         bool* wantsFile = nullptr);
  // Gives the kept `copy` (if it is still the one kept for `name`) its file.
  void Attach(const std::string& name, const std::shared_ptr<const std::string>& copy,
              std::shared_ptr<const FileCopy> file);
  bool Has(const std::string& name);
  // Taken before a read or write of the database whose copy Keep may keep.
  std::uint64_t Stamp();
  // Keeps `copy` for `name` in place of what is kept, unless the name was
  // invalidated after `stamp` (then what is kept, if anything, was kept since
  // and stays).
  void Keep(const std::string& name, std::shared_ptr<const std::string> copy, std::uint64_t stamp);
  // This process has just written `copy` for `name` (its write began at
  // `stamp`): kept as Keep keeps it, and a read that began before now can no
  // longer keep the older copy it may have found.
  void Replace(const std::string& name, std::shared_ptr<const std::string> copy, std::uint64_t stamp);
  // Another process changed the name with this hash (or any name).
  void Invalidate(std::uint64_t nameHash);
  void InvalidateAll();

  std::size_t bytes() const;
  std::size_t copies() const;

 private:
  struct Entry {
    std::string name;
    std::shared_ptr<const std::string> copy;
    std::shared_ptr<const FileCopy> file;
    std::list<std::uint64_t>::iterator used;
    unsigned served = 0;
  };
  void KeepLocked(const std::string& name, std::shared_ptr<const std::string> copy, std::uint64_t stamp);
  bool IsStale(std::uint64_t hash, std::uint64_t stamp) const;
  void Drop(std::unordered_map<std::uint64_t, Entry>::iterator entry);
  void Forget(std::uint64_t nameHash);

  const std::size_t maxBytes_;
  mutable std::mutex mutex_;
  std::unordered_map<std::uint64_t, Entry> entries_;  // by the name's hash
  std::list<std::uint64_t> recent_;                   // most recently used first
  std::size_t bytes_ = 0;
  // Invalidations: a counter, the last one of each recent name, and below
  // which stamps everything counts as invalidated (the record was cut short).
  std::uint64_t sequence_ = 1;
  std::unordered_map<std::uint64_t, std::uint64_t> invalidated_;
  std::uint64_t forgottenBelow_ = 0;
};

}  // namespace mc::server
