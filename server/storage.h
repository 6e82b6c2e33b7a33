// storage.h - where the save service keeps one text per name.
#pragma once

#include <optional>
#include <string>

namespace mc::server {

// Outcome of a lookup that tells a missing name from a storage that could not
// answer: the service must not report "no cloud copy" when the disk failed,
// or the game would take it as leave to overwrite the player's copy.
enum class LookupStatus { Found, Missing, Failed };

struct Lookup {
  LookupStatus status = LookupStatus::Missing;
  std::string data;
};

// Implementations are safe to call from many threads at once.
class Storage {
 public:
  virtual ~Storage() = default;
  // The data stored under `name`, or none (missing or unreadable).
  virtual std::optional<std::string> Get(const std::string& name) = 0;
  // Stores `data` under `name`, replacing what was there; true once durable.
  virtual bool Put(const std::string& name, const std::string& data) = 0;
  // Like Get, but says whether a none means missing or failed.
  virtual Lookup Find(const std::string& name);
};

}  // namespace mc::server
