// Insertion-ordered string map.
#include "game/services/ordered_map.h"

namespace mc {

// Keeps the pairs in a vector in insertion order, with a hash index from key to vector position,
// so index_ and entries_ must change together. Set, Erase and Clear also update the text length
// and take a fresh revision. Moves reset the source by hand, because the two counters are plain
// copies and would otherwise still describe the old content.
OrderedMap::OrderedMap(OrderedMap&& o) noexcept
    : entries_(std::move(o.entries_)), index_(std::move(o.index_)), chars_(o.chars_),
      revision_(o.revision_) {
  o.entries_.clear();
  o.index_.clear();
  o.chars_ = 0;
  o.revision_ = 0;
}

OrderedMap& OrderedMap::operator=(OrderedMap&& o) noexcept {
  if (this == &o) return *this;
  entries_ = std::move(o.entries_);
  index_ = std::move(o.index_);
  chars_ = o.chars_;
  revision_ = o.revision_;
  o.entries_.clear();
  o.index_.clear();
  o.chars_ = 0;
  o.revision_ = 0;
  return *this;
}

void OrderedMap::Changed() {
  // Main thread only, like every map of the game.
  static std::uint64_t last = 0;
  revision_ = ++last;
}

// The pointer aims into entries_, so a later Set, Erase or Clear can leave it dangling.
const std::string* OrderedMap::Find(const std::string& key) const {
  auto it = index_.find(key);
  return it == index_.end() ? nullptr : &entries_[it->second].second;
}

std::string OrderedMap::Get(const std::string& key, const std::string& def) const {
  const std::string* v = Find(key);
  return v ? *v : def;
}

void OrderedMap::Set(const std::string& key, std::string value) {
  Changed();
  auto it = index_.find(key);
  if (it != index_.end()) {
    std::string& held = entries_[it->second].second;
    // Runs before the move empties value: a total of 10 with a 3-character value replaced by 5
    // becomes 12.
    chars_ = chars_ - held.size() + value.size();
    held = std::move(value);
    return;
  }
  chars_ += key.size() + value.size();
  // The size before the append is the new entry's position.
  index_.emplace(key, entries_.size());
  entries_.emplace_back(key, std::move(value));
}

bool OrderedMap::Erase(const std::string& key) {
  auto it = index_.find(key);
  if (it == index_.end()) return false;
  Changed();
  const std::size_t pos = it->second;
  chars_ -= entries_[pos].first.size() + entries_[pos].second.size();
  index_.erase(it);
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(pos));
  // Later entries moved one place forward.
  for (std::size_t i = pos; i < entries_.size(); ++i) index_[entries_[i].first] = i;
  return true;
}

void OrderedMap::Clear() {
  Changed();
  entries_.clear();
  index_.clear();
  chars_ = 0;
}

}  // namespace mc
