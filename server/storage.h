// storage.h - where the save service keeps one text per name.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/file_copy.h"

namespace mc::server {

// Outcome of a lookup that tells a missing name from a storage that could not
// answer: the service must not report "no cloud copy" when the disk failed,
// or the game would take it as leave to overwrite the player's copy.
enum class LookupStatus { Found, Missing, Failed };

struct Lookup {
  Lookup() = default;
  Lookup(LookupStatus status, std::string data) : status(status), data(std::move(data)) {}
  LookupStatus status = LookupStatus::Missing;
  std::string data;
  // When set, the copy itself (and `data` is empty): a copy held in memory
  // is handed out without being copied.
  std::shared_ptr<const std::string> shared;
  std::shared_ptr<const FileCopy> file;  // with `shared`: the same bytes as a sealed file
  const std::string& Data() const { return shared ? *shared : data; }
};

// The steady clock in nanoseconds: when requests arrive and checks begin.
inline std::int64_t SteadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Completions of the asynchronous calls below: each is called exactly once,
// on the calling thread before the call returns or later on another thread.
using FindDone = std::function<void(Lookup)>;
using PutDone = std::function<void(bool stored)>;

// One stored copy as the tools that copy or check a whole store see it.
struct StoredRecord {
  std::string name;
  std::string data;
  std::int64_t updated = 0;  // Unix seconds of its last upload
};

// Implementations are safe to call from many threads at once.
class Storage {
 public:
  virtual ~Storage() = default;
  // False when the store could not be opened or set up; every call then fails.
  virtual bool ok() const { return true; }
  // What the store is, for log lines (never a password).
  virtual std::string Describe() const { return "memory"; }
  // The data stored under `name`, or none (missing or unreadable).
  virtual std::optional<std::string> Get(const std::string& name) = 0;
  // Stores `data` under `name`, replacing what was there; true once durable.
  virtual bool Put(const std::string& name, const std::string& data) = 0;
  // Like Get, but says whether a none means missing or failed.
  virtual Lookup Find(const std::string& name);
  // Find and Put for a caller that must not wait (the HTTP workers): a store
  // that commits uploads together or checks a copy held in memory answers
  // later, from its own thread. By default they call Find and Put.
  // `arrivedNs`: when the download's request had arrived (SteadyNanos), 0
  // when not known; what the store answers is at least as new as every
  // upload it had acknowledged by then.
  virtual void FindAsync(const std::string& name, std::int64_t arrivedNs, FindDone done);
  virtual void PutAsync(std::string name, std::string data, PutDone done);

  // Whole-store access for tools; a store that has none answers none.
  // Up to `limit` records in byte order of their names, starting after
  // `after` (from the first when none).
  virtual std::optional<std::vector<StoredRecord>> ReadPage(const std::optional<std::string>& after,
                                                            std::size_t limit);
  // Stores every record, keeping its time, in one transaction: all or none.
  virtual bool WriteRecords(const std::vector<StoredRecord>& records);
  // How many names the store holds.
  virtual std::optional<std::uint64_t> Count();
};

}  // namespace mc::server
