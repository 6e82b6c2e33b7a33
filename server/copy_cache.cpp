// copy_cache.cpp - a byte-bounded map of copies, least recently used out
// first, and the record of invalidations that guards what may be kept.
#include "server/copy_cache.h"

namespace mc::server {

namespace {

// The invalidations remembered one by one; past this the record starts over.
constexpr std::size_t kMaxRemembered = 1 << 16;
// What one kept copy costs beyond its bytes (entry, name, list node).
constexpr std::size_t kEntryOverhead = 160;

}  // namespace

CopyCache::CopyCache(std::size_t maxBytes) : maxBytes_(maxBytes) {}

std::uint64_t CopyCache::Hash(std::string_view name) {
  // FNV-1a, then mixed: the same on every process, which hashes the names it
  // reports to the others the same way.
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : name) {
    h ^= c;
    h *= 1099511628211ull;
  }
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return h;
}

// A copy served this often gets a file: one that is replaced after a single
// download would only cost the file's making.
constexpr unsigned kServedForAFile = 2;

std::shared_ptr<const std::string> CopyCache::Get(const std::string& name,
                                                  std::shared_ptr<const FileCopy>* file,
                                                  bool* wantsFile) {
  std::lock_guard lock(mutex_);
  auto found = entries_.find(Hash(name));
  if (found == entries_.end() || found->second.name != name) return nullptr;
  Entry& entry = found->second;
  recent_.splice(recent_.begin(), recent_, entry.used);
  if (file) *file = entry.file;
  if (wantsFile) *wantsFile = !entry.file && ++entry.served == kServedForAFile;
  return entry.copy;
}

void CopyCache::Attach(const std::string& name, const std::shared_ptr<const std::string>& copy,
                       std::shared_ptr<const FileCopy> file) {
  std::lock_guard lock(mutex_);
  auto found = entries_.find(Hash(name));
  if (found != entries_.end() && found->second.copy == copy) found->second.file = std::move(file);
}

bool CopyCache::Has(const std::string& name) {
  std::lock_guard lock(mutex_);
  auto found = entries_.find(Hash(name));
  return found != entries_.end() && found->second.name == name;
}

std::uint64_t CopyCache::Stamp() {
  std::lock_guard lock(mutex_);
  return sequence_;
}

void CopyCache::Keep(const std::string& name, std::shared_ptr<const std::string> copy,
                     std::uint64_t stamp) {
  std::lock_guard lock(mutex_);
  KeepLocked(name, std::move(copy), stamp);
}

void CopyCache::Replace(const std::string& name, std::shared_ptr<const std::string> copy,
                        std::uint64_t stamp) {
  std::lock_guard lock(mutex_);
  // Judged against the invalidations before this one; then a read that began
  // before the write ended (its database answer may predate the write) is
  // refused, as if the name had been reported changed.
  const std::uint64_t hash = Hash(name);
  const bool stale = IsStale(hash, stamp);
  Forget(hash);
  if (!stale) KeepLocked(name, std::move(copy), sequence_);
}

bool CopyCache::IsStale(std::uint64_t hash, std::uint64_t stamp) const {
  auto last = invalidated_.find(hash);
  return stamp < forgottenBelow_ || (last != invalidated_.end() && last->second >= stamp);
}

void CopyCache::KeepLocked(const std::string& name, std::shared_ptr<const std::string> copy,
                           std::uint64_t stamp) {
  const std::uint64_t hash = Hash(name);
  // A copy read before a change is older than whatever is kept now (kept
  // after the change), which stays.
  if (IsStale(hash, stamp)) return;
  auto found = entries_.find(hash);
  if (found != entries_.end()) Drop(found);
  const std::size_t cost = copy->size() + name.size() + kEntryOverhead;
  if (cost > maxBytes_) return;
  while (bytes_ + cost > maxBytes_ && !recent_.empty()) Drop(entries_.find(recent_.back()));
  recent_.push_front(hash);
  entries_.emplace(hash, Entry{name, std::move(copy), nullptr, recent_.begin()});
  bytes_ += cost;
}

void CopyCache::Invalidate(std::uint64_t nameHash) {
  std::lock_guard lock(mutex_);
  Forget(nameHash);
}

void CopyCache::InvalidateAll() {
  std::lock_guard lock(mutex_);
  ++sequence_;
  forgottenBelow_ = sequence_;
  invalidated_.clear();
  entries_.clear();
  recent_.clear();
  bytes_ = 0;
}

void CopyCache::Forget(std::uint64_t nameHash) {
  const std::uint64_t at = sequence_++;
  if (invalidated_.size() >= kMaxRemembered) {
    invalidated_.clear();
    forgottenBelow_ = sequence_;
  } else {
    invalidated_[nameHash] = at;
  }
  auto found = entries_.find(nameHash);
  if (found != entries_.end()) Drop(found);
}

void CopyCache::Drop(std::unordered_map<std::uint64_t, Entry>::iterator entry) {
  bytes_ -= entry->second.copy->size() + entry->second.name.size() + kEntryOverhead;
  recent_.erase(entry->second.used);
  entries_.erase(entry);
}

std::size_t CopyCache::bytes() const {
  std::lock_guard lock(mutex_);
  return bytes_;
}

std::size_t CopyCache::copies() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace mc::server
