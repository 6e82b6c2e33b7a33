// store_copy.h - copying every record of one store into another, and the
// count and checksum that show two stores hold the same records.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "server/storage.h"

namespace mc::server {

struct StoreSummary {
  std::uint64_t records = 0;
  std::uint64_t bytes = 0;  // names and data together
  // Order-independent: the sum of a 128-bit hash of every record (name,
  // data and time), so two stores agree whatever order they list in.
  std::uint64_t checksum[2] = {0, 0};

  std::string ChecksumText() const;  // 32 hexadecimal digits
  bool operator==(const StoreSummary& other) const;
};

// Reads the whole store page by page; none when a page could not be read.
std::optional<StoreSummary> Summarize(Storage& store, std::size_t pageRecords = 256);

// Copies every record of `from` into `to`, one transaction a page; the
// records copied, or none on the first failure (`error` says which).
std::optional<std::uint64_t> CopyRecords(Storage& from, Storage& to, std::string& error,
                                         std::size_t pageRecords = 256);

}  // namespace mc::server
